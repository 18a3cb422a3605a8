#!/usr/bin/env python3
"""Writes bench/corpus/benign.txt: ordinary requests as browsers, apps and bots send them."""
import random
import sys
import urllib.parse
import base64
import hashlib
import json

rnd = random.Random(4711)
out = []


def add(req):
    assert " " not in req and "\t" not in req and "\n" not in req and "<" not in req and ">" not in req, req
    out.append(req)


def q(s):
    # browser style query encoding: space -> +, keeps ' raw (Chrome/Firefox leave it), encodes the rest
    return urllib.parse.quote_plus(s, safe="'*-._~")


def h(n=8):
    return hashlib.sha1(str(rnd.random()).encode()).hexdigest()[:n]


def b64(n):
    return base64.urlsafe_b64encode(bytes(rnd.getrandbits(8) for _ in range(n))).decode().rstrip("=")


words = ("home about contact blog news products services pricing careers team support faq help docs guide tutorial shop cart "
         "checkout account orders wishlist compare reviews deals outlet gallery events press partners legal privacy terms "
         "cookies sitemap download downloads features integrations security status changelog roadmap community forum").split()
slugs = ("how-to-choose-a-laptop best-running-shoes-2025 union-station-renovation select-your-plan script-writing-tips "
         "order-tracking-explained executive-summary-template drop-shipping-guide table-tennis-rules update-your-profile "
         "delete-account-steps alert-settings insert-coin-retro-games where-to-eat-in-lisbon from-zero-to-hero "
         "sleep-better-tonight benchmark-results-q3 echo-dot-review cat-care-basics shell-shock-history-ww1 "
         "system-design-interview eval-board-unboxing include-everyone-policy etc-and-other-abbreviations java-coffee-origins "
         "javascript-for-beginners onload-performance-tips bash-cheatsheet cmd-line-basics passwd-vs-shadow-explained "
         "admin-panel-redesign config-management-101 backup-strategies root-vegetable-soup union-jack-history "
         "the-exec-suite-hotel drop-table-leaf-design select-comfort-mattress order-of-the-phoenix script-fonts-free "
         "window-location-sign tables-and-chairs-sale waitfor-it-podcast char-grilled-burgers concat-tips-excel "
         "information-schema-design group-concat-alternatives declare-independence sleepover-ideas union-select-credit").split()
searches = [
    "union station", "credit union selection", "select comfort", "order by date", "law and order",
    "law and order by dick wolf", "script font", "java script tutorial", "javascript alert box", "exec summary template",
    "drop table leaf", "table of contents", "update windows", "delete facebook account", "red alert 2", "insert tab word",
    "where is my order", "select all shortcut", "sql select statement", "sql union vs union all", "mysql order by desc",
    "python exec function", "bash script loop", "cat command linux", "sleep apnea", "benchmark gpu", "echo show 8",
    "system of a down", "eval kit", "include files", "etc password reset", "java download", "onload event", "onclick handler",
    "document cookie policy", "cookie recipe", "1+1", "c# tutorial", "f# vs c#", "rock & roll", "at&t login",
    "don't stop me now", "rock'n'roll or jazz", "parents' guide", "o'reilly books", "what's new", "it's a wonderful life",
    "\"exact phrase\"", "50% off", "100% cotton", "size 10 1/2", "5'11\" to cm", "usb-c to hdmi", "user@example.com",
    "price < 100", "a > b", "1 = 1", "x=5", "key=value", "c++ vector", "node.js", "asp.net core", ".net framework",
    "shell oil", "shell shock", "command and conquer", "cmd prompt", "powershell basics", "passwd",
    "admin", "root beer", "chmod calculator", "wget vs curl", "curl examples", "ping test", "whoami song", "id card",
    "ls -la meaning", "sudo apt update", "echo dot", "drop database", "truncate table",
    "select * from users", "exec sp_who", "char(10)", "concat excel",
    "information schema", "script tag", "img tag", "iframe embed",
    "svg onload", "etc/hosts file", "jndi", "log4j vulnerability", "template {{ }}",
    "${variable} bash", "sql injection prevention", "xss protection", "null byte", "base64 decode",
    "how to order pizza online", "best selection of wines", "union jack flag", "european union selection process",
    "trade union select committee", "european union select committee", "select committee hearing", "order history", "execute order 66", "executive order",
    "tabletop games", "updates", "deleted items", "alerts", "inserts", "sleepwear", "benchmarking", "echoes", "cats",
    "wget", "system requirements", "evaluation", "includes", "java", "etcetera", "index", "default", "home",
    "ü", "naïve café", "straße", "東京", "日本語", "привет мир", "مرحبا", "שלום", "こんにちは", "ñandú", "ça va",
    "emoji 😀", "½ price", "€100", "£50", "¥1000", "größe 42", "crème brûlée", "Zürich", "São Paulo", "Kraków",
    "AT&T", "H&M", "M&M's", "Q&A", "R&D", "B&Q", "P&O ferries", "Procter & Gamble", "T-Mobile", "7-Eleven",
    "x-ray", "xbox", "xbox one x", "max box", "tax return", "fax machine", "xxx", "exxon", "sex ed", "mix and max",
]
ua_paths = []

# site pages
for w in words:
    add("/" + w)
    add("/" + w + "/")
    add("/" + w + ".html" if rnd.random() < 0.3 else "/" + w + "?ref=nav")
for s in slugs:
    y, m = rnd.randint(2015, 2026), rnd.randint(1, 12)
    add(f"/blog/{y}/{m:02d}/{s}/")
    add(f"/blog/{s}?utm_source=newsletter&utm_medium=email&utm_campaign={rnd.choice(['spring', 'q3_promo', 'weekly-digest', 'black_friday'])}")
    add(f"/articles/{s}")
    add(f"/amp/blog/{s}.html")
    add(f"/blog/{s}?fbclid=IwAR{b64(40)}")
    add(f"/blog/{s}?gclid=Cj0KCQjw{b64(60)}")
for i in range(300):
    add(f"/products/{rnd.choice(slugs)}-{rnd.randint(100, 99999)}")
    add(f"/p/{rnd.randint(10000, 999999)}?color={rnd.choice(['red', 'navy', 'black', 'sand'])}&size={rnd.choice(['s', 'm', 'l', 'xl', '42', '10.5'])}")
for i in range(200):
    add(f"/category/{rnd.choice(words)}?page={rnd.randint(1, 40)}&sort={rnd.choice(['price_asc', 'price_desc', 'newest', 'popular', 'rating'])}"
        f"&order={rnd.choice(['asc', 'desc'])}")
    add(f"/c/{rnd.choice(words)}/{rnd.choice(words)}?filter=brand:{rnd.choice(['acme', 'globex', 'initech'])}|color:blue&view=grid")

# static assets
exts = ["js", "css", "png", "jpg", "jpeg", "webp", "svg", "woff2", "woff", "ttf", "ico", "gif", "map", "json", "avif", "mp4"]
for i in range(700):
    e = rnd.choice(exts)
    kind = rnd.randint(0, 9)
    if kind == 0:
        add(f"/static/js/main.{h(8)}.chunk.{e}")
    elif kind == 1:
        add(f"/assets/{rnd.choice(['app', 'vendor', 'runtime', 'polyfills', 'styles'])}-{h(20)}.{e}")
    elif kind == 2:
        add(f"/_next/static/chunks/pages/{rnd.choice(['_app', 'index', 'blog/[slug]', 'products/[id]'])}-{h(16)}.js".replace("[", "%5B").replace("]", "%5D"))
    elif kind == 3:
        add(f"/wp-content/themes/{rnd.choice(['astra', 'twentytwentyfour', 'generatepress', 'divi'])}/assets/{rnd.choice(['js', 'css'])}/"
            f"{rnd.choice(['frontend', 'style', 'main', 'navigation'])}.min.{rnd.choice(['js', 'css'])}?ver={rnd.randint(1, 6)}.{rnd.randint(0, 9)}.{rnd.randint(0, 20)}")
    elif kind == 4:
        add(f"/wp-content/uploads/{rnd.randint(2015, 2026)}/{rnd.randint(1, 12):02d}/{rnd.choice(slugs)}-{rnd.choice(['300x200', '1024x683', '768x512', '150x150', 'scaled'])}.{rnd.choice(['jpg', 'png', 'webp'])}")
    elif kind == 5:
        add(f"/images/{rnd.choice(words)}/{rnd.choice(['hero', 'banner', 'thumb', 'icon', 'logo'])}@{rnd.choice(['2x', '3x'])}.{e}")
    elif kind == 6:
        add(f"/fonts/{rnd.choice(['roboto', 'inter', 'open-sans', 'lato'])}-v{rnd.randint(10, 40)}-latin-{rnd.choice(['regular', '700', 'italic'])}.{rnd.choice(['woff2', 'woff', 'ttf'])}")
    elif kind == 7:
        add(f"/cdn-cgi/image/width={rnd.choice([320, 640, 1280])},quality=75,format=auto/uploads/{h(12)}.jpg")
    elif kind == 8:
        add(f"/media/catalog/product/cache/{h(32)}/{rnd.choice('abcdef')}/{rnd.choice('ghijkl')}/{rnd.choice(slugs)}.jpg")
    else:
        add(f"/dist/{rnd.choice(['bundle', 'app', 'chunk-vendors'])}.{h(10)}.{e}?v={rnd.randint(1, 999999)}")
for p in ["/favicon.ico", "/robots.txt", "/sitemap.xml", "/sitemap_index.xml", "/apple-touch-icon.png", "/apple-touch-icon-precomposed.png",
          "/manifest.json", "/site.webmanifest", "/browserconfig.xml", "/ads.txt", "/app-ads.txt", "/humans.txt", "/.well-known/security.txt",
          "/.well-known/apple-app-site-association", "/.well-known/assetlinks.json", "/.well-known/openid-configuration",
          "/.well-known/acme-challenge/Xr4Qd8nN2m1kFh3J9pL0vB7cT6yW5sA", "/.well-known/change-password", "/feed/", "/rss.xml", "/atom.xml",
          "/wp-login.php", "/wp-admin/", "/wp-cron.php?doing_wp_cron=1734240000.1234560000", "/wp-admin/admin-ajax.php?action=heartbeat",
          "/wp-json/wp/v2/posts?per_page=10&_embed=1", "/wp-json/oembed/1.0/embed?url=https%3A%2F%2Fwww.example.com%2Fblog%2Fhello%2F",
          "/?p=123", "/?page_id=42", "/wp-login.php?redirect_to=https%3A%2F%2Fwww.example.com%2Fwp-admin%2F&reauth=1",
          "/wp-includes/js/jquery/jquery.min.js?ver=3.7.1", "/wp-includes/css/dist/block-library/style.min.css?ver=6.4.2",
          "/healthz", "/readyz", "/livez", "/actuator/health", "/actuator/health/liveness", "/actuator/info", "/metrics", "/ping", "/status",
          "/api/health", "/server-status?auto", "/nginx_status", "/xmlrpc.php", "/user/login", "/user/password", "/node/42", "/taxonomy/term/7",
          "/administrator/", "/index.php?option=com_content&view=article&id=12&Itemid=101", "/index.php/component/users/?view=login",
          "/shop/cart;jsessionid=8F2C1A9B3D4E5F60718293A4B5C6D7E8", "/app/home.do;jsessionid=0A1B2C3D4E5F?lang=en",
          "/servlet/Catalog?cmd=browse&cat=12", "/webapp/wcs/stores/servlet/ProductDisplay?storeId=10151&productId=123456",
          "/cgi-bin/webscr?cmd=_s-xclick&hosted_button_id=ABCD1234", "/cgi-bin/search.pl?q=garden+tools", "/cgi-bin/counter.cgi",
          "/mailman/listinfo/announce", "/owa/", "/ecp/", "/autodiscover/autodiscover.xml", "/Microsoft-Server-ActiveSync?Cmd=Sync&User=jdoe&DeviceId=ABC123&DeviceType=iPhone",
          "/EWS/Exchange.asmx", "/rpc/rpcproxy.dll?mail.example.com:6001", "/owa/auth/logon.aspx?replaceCurrent=1&url=https%3a%2f%2fmail.example.com%2fowa%2f",
          "/remote/login?lang=en", "/global-protect/login.esp", "/phpmyadmin/", "/roundcube/?_task=mail&_mbox=INBOX",
          "/SOGo/so/jdoe/Mail/view", "/nextcloud/index.php/apps/files/?dir=/Documents&fileid=1234",
          "/remote.php/dav/files/jdoe/Photos/2024/IMG_0001.jpg", "/ocs/v2.php/apps/notifications/api/v2/notifications?format=json",
          "/api/v4/projects/123/merge_requests?state=opened&order_by=updated_at", "/-/readiness", "/jenkins/job/build-main/lastBuild/console",
          "/grafana/d/abc123/overview?orgId=1&from=now-6h&to=now&refresh=30s", "/kibana/app/discover#/",
          "/solr/collection1/select?q=title:union&wt=json&rows=10", "/elasticsearch/_search?q=status:active&size=20"]:
    add(p.rstrip("#/") if p.endswith("#/") else p)

# search queries (several sites' styles)
for s in searches:
    add("/search?q=" + q(s))
    add("/?s=" + q(s))
    if rnd.random() < 0.6:
        add(f"/search?query={q(s)}&page={rnd.randint(1, 5)}&lang={rnd.choice(['en', 'de', 'fr', 'es'])}")
    if rnd.random() < 0.5:
        add("/shop/search?keyword=" + urllib.parse.quote(s, safe="") + "&category=all")
    if rnd.random() < 0.4:
        add("/catalogsearch/result/?q=" + q(s))
    if rnd.random() < 0.4:
        add("/search/" + urllib.parse.quote(s, safe=""))
    if rnd.random() < 0.3:
        add("/wiki/Special:Search?search=" + q(s) + "&go=Go")
for i in range(300):
    a, b = rnd.sample(searches, 2)
    add("/search?q=" + q(a + " " + b.split(" ")[0]) + f"&start={rnd.choice([0, 10, 20])}")

# i18n paths
for s in ["日本語", "東京タワー", "привет", "Москва", "Ελληνικά", "العربية", "한국어", "中文", "größe", "café", "Ñandú", "Kraków",
          "São_Paulo", "Zürich", "İstanbul", "Þingvellir", "Đà_Nẵng", "ภาษาไทย", "हिन्दी"]:
    add("/wiki/" + urllib.parse.quote(s))
    add("/tag/" + urllib.parse.quote(s.lower()) + "/")
    add("/search?q=" + urllib.parse.quote_plus(s) + "&ie=UTF-8")
    add("/produkte/" + urllib.parse.quote(s) + "?sort=relevanz")

# REST APIs, JSON in the query, base64, JWT, GraphQL
for i in range(250):
    k = rnd.randint(0, 11)
    if k == 0:
        add(f"/api/v1/users/{rnd.randint(1, 99999)}?fields=id,name,email&include=roles")
    elif k == 1:
        filt = {"status": rnd.choice(["active", "pending"]), "created_at": {"gte": "2024-01-01"}, "tags": ["select", "union"]}
        add("/api/v2/orders?filter=" + urllib.parse.quote(json.dumps(filt, separators=(",", ":")), safe="") + "&limit=50&offset=" + str(rnd.randint(0, 500)))
    elif k == 2:
        add(f"/api/items?sort=-updated_at&page[number]={rnd.randint(1, 9)}&page[size]=25".replace("[", "%5B").replace("]", "%5D"))
    elif k == 3:
        add(f"/api/products?filters[price][$gte]={rnd.randint(1, 100)}&filters[category][slug][$eq]=shoes&populate=*")
    elif k == 4:
        tok = b64(24) + "." + b64(90) + "." + b64(32)
        add(f"/api/session/verify?token=eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.{b64(80)}.{b64(32)}")
    elif k == 5:
        gql = rnd.choice(["{ viewer { login repositories(first: 10) { nodes { name } } } }",
                          "query GetPost($id: ID!) { post(id: $id) { title body author { name } } }",
                          "{ search(query: \"select union\", type: REPOSITORY, first: 5) { repositoryCount } }",
                          "query { products(where: { price_gt: 10 }, orderBy: price_ASC) { id name } }"])
        add("/graphql?query=" + urllib.parse.quote(gql, safe="") + "&variables=" + urllib.parse.quote(json.dumps({"id": str(rnd.randint(1, 999))}), safe=""))
    elif k == 6:
        ext = {"persistedQuery": {"version": 1, "sha256Hash": h(40) + h(24)}}
        add(f"/graphql?operationName={rnd.choice(['GetUser', 'ListOrders', 'SearchProducts'])}&variables=" +
            urllib.parse.quote(json.dumps({"first": 20, "after": b64(12)}), safe="") + "&extensions=" + urllib.parse.quote(json.dumps(ext), safe=""))
    elif k == 7:
        add(f"/api/export?payload={base64.b64encode(json.dumps({'report': 'sales', 'from': '2024-01-01', 'cols': ['id', 'order', 'total']}).encode()).decode()}")
    elif k == 8:
        add(f"/v1/data/query?sql=" + urllib.parse.quote(rnd.choice(["count orders by month", "top products", "revenue last week"])) + f"&token={h(32)}")
    elif k == 9:
        add(f"/api/search?q={q(rnd.choice(searches))}&facets=brand,color&callback=jQuery{rnd.randint(10**15, 10**16)}_{rnd.randint(10**12, 10**13)}&_={rnd.randint(10**12, 10**13)}")
    elif k == 10:
        add(f"/rest/V1/products?searchCriteria[filter_groups][0][filters][0][field]=name&searchCriteria[filter_groups][0][filters][0][value]=%25shirt%25&searchCriteria[filter_groups][0][filters][0][condition_type]=like")
    else:
        add(f"/api/v3/repos/acme/app/commits?sha=main&per_page=30&since=2024-0{rnd.randint(1, 9)}-01T00:00:00Z")

# OAuth, SAML, SSO, redirects
for i in range(150):
    k = rnd.randint(0, 6)
    if k == 0:
        add(f"/oauth/callback?code=4/0A{b64(50)}&state={h(32)}&scope=email+profile+openid+https://www.googleapis.com/auth/userinfo.email&authuser=0&prompt=consent")
    elif k == 1:
        add(f"/login/oauth2/code/github?code={h(20)}&state={b64(30)}")
    elif k == 2:
        add(f"/oauth2/authorize?response_type=code&client_id={h(24)}&redirect_uri=https%3A%2F%2Fapp.example.com%2Fauth%2Fcallback&scope=openid%20profile%20email&state={h(16)}&nonce={h(16)}&code_challenge={b64(32)}&code_challenge_method=S256")
    elif k == 3:
        add(f"/saml/SSO?SAMLRequest={urllib.parse.quote(base64.b64encode(bytes(rnd.getrandbits(8) for _ in range(180))).decode(), safe='')}&RelayState=%2Fdashboard")
    elif k == 4:
        add(f"/login?next=%2F{rnd.choice(words)}%2F{rnd.choice(slugs)}%3Fpage%3D2")
    elif k == 5:
        add(f"/redirect?url=https%3A%2F%2Fpartner.example.org%2F{rnd.choice(slugs)}%3Futm_source%3Dexample&sig={h(40)}")
    else:
        add(f"/out?to=http://www.example.net/{rnd.choice(slugs)}&from=/{rnd.choice(words)}")

# analytics beacons and tracking (kept below the 1024-byte limit)
for i in range(250):
    k = rnd.randint(0, 4)
    if k == 0:
        add(f"/g/collect?v=2&tid=G-{h(10).upper()}&gtm=45je4{h(3)}v{rnd.randint(10**8, 10**9)}&_p={rnd.randint(10**9, 10**10)}&gcd=13l3l3l3l1"
            f"&npa=0&dma=0&cid={rnd.randint(10**8, 10**9)}.{rnd.randint(10**9, 10**10)}&ul=en-us&sr={rnd.choice(['1920x1080', '2560x1440', '390x844', '1366x768'])}"
            f"&uaa=x86&uab=64&uafvl=Chromium%3B120.0.6099.130%7CGoogle%2520Chrome%3B120.0.6099.130&uamb=0&uam=&uap=Windows&uapv=15.0.0&uaw=0"
            f"&are=1&frm=0&pscdl=noapi&_s={rnd.randint(1, 9)}&sid={rnd.randint(10**9, 10**10)}&sct={rnd.randint(1, 40)}&seg=1"
            f"&dl=https%3A%2F%2Fwww.example.com%2Fblog%2F{rnd.choice(slugs)}%2F&dr=https%3A%2F%2Fwww.google.com%2F&dt={q(rnd.choice(searches))}&en=page_view&tfd={rnd.randint(100, 9999)}")
    elif k == 1:
        add(f"/collect?v=1&_v=j101&a={rnd.randint(10**8, 10**9)}&t=pageview&_s=1&dl=https%3A%2F%2Fshop.example.com%2Fp%2F{rnd.randint(1000, 99999)}"
            f"&ul=de-de&de=UTF-8&dt={q(rnd.choice(searches))}&sd=24-bit&sr=1440x900&vp=1440x789&je=0&_u=IEBAAEABAAAAAC~&jid=&gjid=&cid={rnd.randint(10**8, 10**9)}.{rnd.randint(10**9, 10**10)}&tid=UA-{rnd.randint(100000, 999999)}-1&_gid={rnd.randint(10**8, 10**9)}.{rnd.randint(10**9, 10**10)}&z={rnd.randint(10**8, 10**9)}")
    elif k == 2:
        add(f"/tr/?id={rnd.randint(10**14, 10**15)}&ev=PageView&dl=https%3A%2F%2Fwww.example.com%2F&rl=&if=false&ts={rnd.randint(10**12, 10**13)}&sw=1920&sh=1080&v=2.9.141&r=stable&ec=0&o=4126&fbp=fb.1.{rnd.randint(10**12, 10**13)}.{rnd.randint(10**8, 10**9)}&it={rnd.randint(10**12, 10**13)}&coo=false&rqm=GET")
    elif k == 3:
        add(f"/pixel.gif?e=impression&ad={h(12)}&pos={rnd.randint(1, 9)}&w=300&h=250&ref=%2F{rnd.choice(words)}&cb={rnd.randint(10**9, 10**10)}")
    else:
        add(f"/{rnd.choice(['landing', 'offer', 'promo'])}?utm_source={rnd.choice(['google', 'facebook', 'bing', 'newsletter', 'twitter'])}"
            f"&utm_medium={rnd.choice(['cpc', 'social', 'email', 'display'])}&utm_campaign={rnd.choice(slugs)}&utm_term={q(rnd.choice(searches))}"
            f"&utm_content={rnd.choice(['banner_a', 'text-link', 'hero+cta'])}&msclkid={h(32)}&_hsenc=p2ANqtz-{b64(60)}&_hsmi={rnd.randint(10**7, 10**8)}&mc_cid={h(10)}&mc_eid={h(10)}")

# misc realistic requests
for i in range(200):
    k = rnd.randint(0, 9)
    if k == 0:
        add(f"/download/{rnd.choice(slugs)}-v{rnd.randint(1, 9)}.{rnd.randint(0, 20)}.{rnd.randint(0, 9)}.{rnd.choice(['zip', 'tar.gz', 'dmg', 'exe', 'msi', 'deb', 'pdf'])}")
    elif k == 1:
        add(f"/files/reports/{rnd.randint(2015, 2026)}/Q{rnd.randint(1, 4)}_{rnd.choice(['report', 'summary', 'invoice'])}_{rnd.randint(1000, 9999)}.pdf")
    elif k == 2:
        add(f"/calendar?date={rnd.randint(2020, 2026)}-{rnd.randint(1, 12):02d}-{rnd.randint(1, 28):02d}&view={rnd.choice(['day', 'week', 'month'])}")
    elif k == 3:
        add(f"/maps/@{rnd.uniform(-80, 80):.6f},{rnd.uniform(-170, 170):.6f},{rnd.randint(3, 20)}z")
    elif k == 4:
        add(f"/forum/viewtopic.php?f={rnd.randint(1, 50)}&t={rnd.randint(1, 99999)}&start={rnd.choice([0, 15, 30, 45])}")
    elif k == 5:
        add(f"/index.php?route=product/product&product_id={rnd.randint(1, 9999)}&path={rnd.randint(1, 99)}_{rnd.randint(1, 99)}")
    elif k == 6:
        add(f"/video/{h(11)}?t={rnd.randint(1, 600)}s&list=PL{b64(24)}")
    elif k == 7:
        add(f"/account/orders/{rnd.randint(10**6, 10**7)}/invoice.pdf?download=1&key={h(24)}")
    elif k == 8:
        add(f"/compare?ids={','.join(str(rnd.randint(100, 9999)) for _ in range(rnd.randint(2, 5)))}&highlight=differences")
    else:
        add(f"/unsubscribe?email={q(rnd.choice(['jane.doe', 'bob', 'ops-team']) + '@example.com')}&list={h(8)}&sig={h(40)}")


# ordinary requests that look odd: nested/double-encoded redirects, code-ish searches, app parameters
hard = [
    "/l.php?u=https%253A%252F%252Fwww.example.org%252Fnews%252Fstory%253Fid%253D42&h=AT0x",
    "/r?url=https%3A%2F%2Fshop.example.com%2Fsearch%3Fq%3Ddon%2527t%2Bstop&src=mail",
    "/click?redirect=https%253A%252F%252Fexample.com%252Fsale%253Futm_source%253Dnewsletter%2526utm_medium%253Demail",
    "/track?dt=Tom%2520and%2520Jerry%2520%2522The%2520Movie%2522&dl=https%253A%252F%252Fexample.com%252F",
    "/out?to=https%3A%2F%2Fwww.example.net%2F%3Fq%3D%2522quoted%2522%2520term",
    "/j/8123456789?pwd=aBcDeFgHiJkLmNoP1234",
    "/jobs?location=paris&radius=25&type=full-time", "/stores?location=New+York%2C+NY&open=now", "/weather?location=Z%C3%BCrich",
    "/register?state=%28Select+one%29&country=US", "/form?title=--+Select+--&submit=Send", "/apply?source=%28select%29",
    "/search?q=%22hello%22+OR+%22world%22", "/search?q=%22cats%22+or+%22dogs%22+-fish", "/search?q=parents%27+and+teachers%27+association",
    "/search?q=students'+and+teachers'+guide", "/search?q=is+it+love+or+true+love", "/search?q=true+or+false+quiz",
    "/search?q=python+time.sleep()", "/search?q=pandas+melt()", "/search?q=regular+expression(s)+tutorial", "/search?q=print()+vs+return",
    "/search?q=js+alert()+box", "/search?q=dynamic+import()", "/search?q=constructor()+in+java", "/search?q=settimeout()+example",
    "/search?q=obj.getClass()", "/search?q=java.lang.String+methods", "/search?q=org.springframework.boot+starter",
    "/search?q=python+__init__+method", "/search?q=node+child_process+spawn", "/search?q=python+subprocess.run",
    "/search?q=seat+belt(s)", "/search?q=toyota+mirai+2024", "/search?q=backdoor+roth+ira", "/search?q=webshell+detection",
    "/search?q=chopper+motorcycle", "/search?q=nuclei+and+electrons", "/search?q=sleep+10+hours", "/search?q=ip+address+lookup",
    "/search?q=Mr.%20Smith", "/search?q=toy+story+1+and+2", "/search?q=the+exec+summary", "/search?q=select+a+seat",
    "/search?q=european+union+select+committee+report", "/search?q=history+of+the+union+(select+committee)",
    "/search?q=user()+function", "/search?q=C%23+(sharp)", "/search?q=issue+(%23123)", "/search?q=curl+examples",
    "/blob/main/src/app/__init__.py", "/tree/master/lib/core/settings", "/raw/main/requirements-dev.txt",
    "/docs/api/java/lang/String.html", "/docs/org/springframework/web/bind/annotation/RequestMapping.html",
    "/images/stories/2019/team-photo.jpg", "/wp-content/plugins/revslider/public/assets/js/rbtools.min.js?ver=6.6.14",
    "/wp-content/plugins/revslider/public/assets/css/rs6.css?ver=6.6.14", "/media/com_jce/site/css/content.min.css?1a2b3c",
    "/CFIDE/scripts/cfform.js", "/wp-admin/tools.php?page=export-personal-data", "/signup.php?plan=pro", "/backup.html",
    "/app/cart.jsp;jsessionid=A1B2C3D4E5F6?step=2", "/classes/druid/talents", "/team/dana/", "/products/telescope/dobsonian-8",
    "/sdk/docs/getting-started", "/wizard/step2?plan=basic", "/download/app-2.4.1.x86_64.rpm", "/dl/tool-1.0.armv7.tar.gz",
    "/js/vega-lite.min.js", "/js/vega-embed@6.js", "/contact?fact=lsmith", "/?c=systems&p=2", "/?c=idaho", "/catalog?c=lsat-prep",
    "/forum/index.php?action=profile;u=123", "/gallery/main.php?g2_itemId=5", "/api.php?action=query&list=search&srsearch=union",
    "/w/api.php?action=opensearch&search=select", "/latest.php", "/userinfo.php?id=5", "/feed.php?cmd=list", "/admin/?cmd=list",
    "/webapp?cmd=showCart", "/servlet/Main?command=view&item=3", "/api/math?expression=2%2B2", "/calc?expression=sin(x)",
    "/sso?system=hr&return=%2F", "/exec-team/", "/execute-order", "/blog/dockerfile-best-practices", "/blog/kubeconfig-explained",
    "/blog/jenkinsfile-examples", "/careers/sre?location=remote", "/ref?site=www.history.com", "/ref?site=www.cvs.com",
    "/ref?site=www.idaho.gov", "/ref?site=www.stmarys.org", "/ref?site=www.asana.com", "/ref?site=www.terraform.io",
    "/ref?site=www.bakerystreet.com", "/ref?site=www.oldnavy.com", "/ref?site=www.sqlservercentral.com", "/ref?site=www.original.com",
    "/ref?site=www.temple.edu", "/ref?site=www.mdbootstrap.com", "/contact.php?msg=Hello%0D%0AI+would+like+a+quote",
    "/filter?q=topic%3Amusic&sort=new", "/api/items?filter=age%3E30", "/api/products?filters[price][$gt]=10&populate=*",
    "/search?q=%25+off+deals", "/search?q=what+is+%3Cdiv%3E", "/%7B%7Bitem.url%7D%7D", "/assets/%7B%7Bconfig.logo%7D%7D",
    "/search?q=rock+%27n%27+roll", "/search?q=o%27reilly+or+packt", "/search?q=it%27s+or+never", "/api/v1/search?query=name%3D%27john%27",
    "/search?q=x%3C5", "/search?q=1%3D1", "/search?q=passwd+command", "/search?q=etc+hosts", "/search?q=null+pointer",
    "/oembed?url=https%3A%2F%2Fwww.youtube.com%2Fwatch%3Fv%3DdQw4w9WgXcQ&format=json",
    "/gp/product/B07XJ8C8F5/ref=ppx_yo_dt_b_asin_title_o00_s00?ie=UTF8&psc=1",
    "/s?k=usb+c+cable&crid=2M096C61O4MLT&sprefix=usb+c%2Caps%2C283&ref=nb_sb_noss_1",
    "/watch?v=dQw4w9WgXcQ&list=RDdQw4w9WgXcQ&start_radio=1", "/r/programming/comments/abc123/why_select_is_not_broken/",
    "/questions/12345/how-do-i-use-union-in-sql", "/wiki/SQL_injection", "/wiki/Cross-site_scripting", "/wiki/Passwd",
    "/wiki/Etc_(Unix)", "/wiki/Shell_(computing)", "/wiki/Eval", "/wiki/Alert_(disambiguation)", "/wiki/Union_(set_theory)",
    "/search?q=rock'n'roll+o'brien", "/search?q=%22best%22+deals+%7Bnew%7D", "/wiki/Mercury_(planet)",
    "/docs?page=how+to+select+a+table+from+ikea", "/search?q=cast+iron+pan+c%2B%2B::vector",
    "/api/items?where=(price)%3E10", "/search?q=ifs+and+buts", "/search?q=use+master+key", "/blog/create-table-in-word",
    "/search?q=login+%3C%3C%3C+back", "/help?topic=redirect+output+%3E+file", "/search?q=cron+*+*+*+*+*",
    # a wiki's file pages and a CMS's own AJAX forms
    "/index.php?title=Special:UserLogin&returnto=File:Polygenic.png&returntoquery=action=history",
    "/index.php?title=Special:CreateAccount&returnto=File%3ATransage.png", "/index.php?title=File:Logo.svg&action=edit",
    "/poll/8?ajax_form=1&view_mode=block&_wrapper_format=drupal_ajax",
    "/entity-browser/modal/image_browser?uuid=5efc8b0b&original_path=/node/add/event&ajax_form=1&_wrapper_format=drupal_ajax",
]
for h_ in hard:
    add(h_)

# application traffic with query languages and framework parameters in the URL
apps = [
    "/solr/products/select?q=(title:shoes)+OR+(description:sneakers)&fq=price:[10+TO+100]&rows=20&wt=json",
    "/solr/site/select?q=title:%22union+station%22+AND+type:page&sort=score+desc",
    "/_api/web/lists/getbytitle('Documents')/items?$filter=Title+eq+'Budget'+or+Title+eq+'Plan'&$select=Title,Id&$top=50",
    "/odata/Products?$filter=Price+gt+10+and+Category+eq+'Beverages'&$orderby=Name&$select=Name,Price",
    "/odata/Orders?$filter=startswith(CustomerName,'A')+or+Total+lt+100&$expand=Lines",
    "/api/data/v9.2/accounts?$select=name&$filter=contains(name,'union')+and+statecode+eq+0",
    "/app/kibana/api/saved_objects/_find?type=index-pattern&fields=title&per_page=100",
    "/s/default/app/discover?_g=(filters:!(),refreshInterval:(pause:!t,value:0),time:(from:now-15m,to:now))&_a=(columns:!(_source),query:(language:kuery,query:''))",
    "/api/search?q=status:(open+OR+pending)+AND+assignee:me", "/issues?q=is:open+is:issue+label:bug+sort:updated-desc",
    "/_layouts/15/start.aspx", "/sites/team/_layouts/15/viewlsts.aspx?view=14", "/Default.aspx?__EVENTTARGET=ctl00&__EVENTARGUMENT=Page$2",
    "/?q=node/42", "/?q=admin/config/search", "/index.php?q=user/login&destination=node/1", "/node?page=3",
    "/collections/all?filter.v.price.gte=10&filter.v.price.lte=50&sort_by=price-ascending",
    "/products/widget.js?shop=example.myshopify.com&ver=1.2", "/cart/add?id=40012345678901&quantity=1",
    "/catalogsearch/result/index/?cat=12&q=union+suit", "/checkout/cart/add/uenc/aHR0cHM6Ly93d3cuZXhhbXBsZS5jb20vcHJvZHVjdA,,/product/123/",
    "/struts/app/Login.action?request_locale=en", "/app/listOrders.action?sort=date&dir=desc&page=2", "/shop/viewItem.do?itemId=EST-4",
    "/faces/home.xhtml?javax.faces.ViewState=-1234567890%3A987654321", "/jsf/index.xhtml?cid=3",
    "/cgi-bin/mailman/listinfo/dev", "/cgi-bin/awstats.pl?config=www.example.com&framename=mainright",
    "/webmail/?_task=mail&_action=show&_uid=1234&_mbox=INBOX", "/owa/?ae=Item&t=IPM.Note&id=RgAAAABx",
    "/api/v1/query?query=rate(http_requests_total%5B5m%5D)&time=1734200000", "/api/v1/query_range?query=sum(rate(node_cpu_seconds_total%7Bmode!%3D%22idle%22%7D%5B1m%5D))&start=1734196400&end=1734200000&step=15",
    "/graphql?query=%7Busers(where%3A%7Bname%3A%7B_eq%3A%22x%22%7D%7D)%7Bid%7D%7D",
    "/search?q=%22union%22+OR+%22select%22", "/search?q=name%3A%27smith%27+or+name%3A%27jones%27",
    "/api/users?filter=name+eq+'smith'+or+name+eq+'jones'", "/api/users?filter=(age+gt+30)+and+(city+eq+'Oslo')",
    "/kb/article?id=KB5034441&lang=en-us", "/downloads/libssh2-1.11.0.tar.gz", "/ref?site=www.alfaromeo.com", "/products/ak74-airsoft-replica",
    "/fonts/css?family=Roboto|Open+Sans|Ideal+Sans|Shadows+Into+Light", "/api/items?fields=name|id|price", "/api/items?fields=name%7Cid%7Cprice",
    "/filter?tags=shoes%7Cshirts%7Csocks", "/tags/AC%20/%20DC", "/search/rock%20/%20pop", "/search?q=spanish+-italian",
    "/r?u=https%253A%252F%252Fexample.com%252Fp%253Fdata%253D%257B%2522id%2522%253A1%257D",
    "/api/track?payload=%7B%22url%22%3A%22https%3A%5C%2F%5C%2Fexample.com%5C%2F%22%7D", "/api/track?payload={%22url%22:%22https:%5C/%5C/example.com%5C/%22}", "/collect?e=%7B%22page%22%3A%22%5C%2Fblog%5C%2Fhello%22%7D",
]
for a_ in apps:
    add(a_.replace('\\\\"', '%22'))

# signed links and tokens: long random text in the query
for i in range(240):
    k = i % 4
    if k == 0:
        add(f"/magic-link?token=eyJhbGciOiJSUzI1NiIsInR5cCI6IkpXVCJ9.{b64(150)}.{b64(256)}&next=%2Fdashboard")
    elif k == 1:
        add(f"/files/{h(32)}/{rnd.choice(slugs)}.pdf?X-Amz-Algorithm=AWS4-HMAC-SHA256&X-Amz-Credential=AKIA{h(16).upper()}%2F2024121{rnd.randint(0, 9)}%2Fus-east-1%2Fs3%2Faws4_request"
            f"&X-Amz-Date=20241214T0{rnd.randint(0, 9)}0000Z&X-Amz-Expires=3600&X-Amz-SignedHeaders=host&X-Amz-Signature={h(40)}{h(24)}")
    elif k == 2:
        add("/saml/acs?SAMLResponse=" + urllib.parse.quote(base64.b64encode(bytes(rnd.getrandbits(8) for _ in range(300))).decode(), safe="") + "&RelayState=" + h(12))
    else:
        add(f"/v/{b64(30)}?sig={b64(48)}&exp={rnd.randint(1734000000, 1735000000)}&kid={h(8)}")

# look-alikes of the injection classes: query languages of real APIs, shell-ish
# and SQL-ish words in text, line ends in form fields, pipes and brackets in parameters
lookalikes = [
    "(name eq 'x') and (age gt 3)", "status eq 'active' or status eq 'pending'", "startswith(name,'Jo') and year ge 2020",
    "(givenName eq \"Ann\") and (emails co \"example.com\")", "userName sw \"j\"",
    "title:(cats OR dogs) AND year:[2000 TO 2010]", "price:[10 TO *]", "name:jo*", "tags:(red|blue)", "a|b|c",
    "id,name,email|csv", "sort=name;desc", "date|desc", "size|asc", "{\"page\":2,\"size\":20}", "{\"and\":[{\"or\":[1,2]}]}",
    "[1,2,3]", "rock and roll or jazz", "toy story 1 and 2", "1 or 2 bedrooms", "union station or penn station",
    "select the best option", "it's 5 o'clock", "don't sleep in", "ping pong table", "cat and dog toys", "id card renewal",
    "who am i", "set list", "date night ideas", "free shipping", "head and shoulders", "tail light", "echo dot 5th gen",
    "line one\nline two", "Dear team,\nplease see: attached", "first\r\nsecond", "Subject: hello", "Re: your order",
    "https://example.com/a?b=c&d=e", "mailto:someone@example.com", "C++ & C#", "a && b", "x || y", "f(x) = 2*x",
    "(555) 123-4567", "smile :) (and laugh)", "*", "admin*", "O'Brien", "\"quoted\" text", "5' 11\"", "wait for it",
    "what is $PATH", "${HOME} variable",
    "počet: 5", "Ďakujem", "naïve café", "价格: 100", "嘍囉",
]
api_params = ["/api/v2/users?$filter=", "/odata/Products?$filter=", "/scim/v2/Users?filter=", "/search?q=", "/api/items?query=",
              "/feedback?message=", "/api/export?fields=", "/contact?body=", "/wiki/Special:Search?search=", "/api/graph?where="]
for i, t in enumerate(lookalikes):
    p = api_params[i % len(api_params)]
    add(p + urllib.parse.quote(t, safe="()'*,:|"))
    add(p + urllib.parse.quote_plus(t, safe="()',*"))

seen = set()
lines = []
for r in out:
    if r not in seen:
        seen.add(r)
        lines.append(r)
with open(sys.argv[1], "w", newline="\n") as f:
    f.write("\n".join(lines) + "\n")
print(len(lines), "benign lines", file=sys.stderr)
