// Draws the Tervane report from the JSON in #report-data: overview, charts
// (inline SVG) and paged tables. Every log text is set as text, never as markup.
(function () {
  'use strict';
  var root = document.documentElement;
  var SVG = 'http://www.w3.org/2000/svg';
  var PALETTE = ['#4e79a7', '#f28e2b', '#e15759', '#76b7b2', '#59a14f', '#edc948', '#b07aa1', '#ff9da7',
                 '#9c755f', '#6b8e23', '#17becf'];
  var OTHER = '#bab0ac';
  var PAGE = 100;

  function fail(error) {
    var message = String((error && error.message) || error);
    if (root.hasAttribute('data-report-error')) return;
    root.setAttribute('data-report-error', message);
    root.removeAttribute('data-report-ready');
    var box = document.createElement('div');
    box.id = 'report-error';
    box.className = 'error';
    box.textContent = 'The report could not be drawn: ' + message;
    document.body.insertBefore(box, document.body.firstChild);
  }
  window.addEventListener('error', function (event) { fail(event.error || event.message); });

  function el(tag, className, text) {
    var node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined) node.textContent = text;
    return node;
  }
  function svg(tag, attributes, parent) {
    var node = document.createElementNS(SVG, tag);
    for (var name in attributes) node.setAttribute(name, attributes[name]);
    if (parent) parent.appendChild(node);
    return node;
  }
  function tip(node, text) { svg('title', {}, node).textContent = text; }
  function fmt(n) { return Number(n).toLocaleString('en-US'); }
  function cut(text, n) { return text.length > n ? text.slice(0, n - 1) + '\u2026' : text; }
  function section(parent, title, id) {
    var s = el('section');
    if (id) s.id = id;
    s.appendChild(el('h2', '', title));
    parent.appendChild(s);
    return s;
  }

  // The colour of each description: the busiest get their own, the rest share one.
  function colours(data) {
    var byName = {};
    data.descriptionCounts.forEach(function (d, i) { byName[d[0]] = i < PALETTE.length ? PALETTE[i] : OTHER; });
    return byName;
  }

  function cards(parent, data) {
    var box = el('div', 'cards');
    function card(label, value, warn, small) {
      var c = el('div', 'card' + (warn ? ' warn' : '') + (small ? ' small' : ''));
      c.appendChild(el('div', 'value', value));
      c.appendChild(el('div', 'label', label));
      box.appendChild(c);
    }
    card('alerts', fmt(data.total));
    card('answered 2xx / 3xx (may have worked)', fmt(data.answered), data.answered > 0);
    card('distinct sources', fmt(data.rows.ips.length));
    card('attack descriptions', fmt(data.descriptionCounts.length));
    if (data.suppressed > 0) card('suppressed by the allow-list', fmt(data.suppressed));
    card('first seen', data.first || '\u2014', false, true);
    card('last seen', data.last || '\u2014', false, true);
    var s = el('section');
    s.appendChild(box);
    parent.appendChild(s);
  }

  function legend(parent, names, colourOf) {
    var box = el('div', 'legend');
    names.forEach(function (name) {
      var item = el('span');
      var swatch = el('span', 'swatch');
      swatch.style.background = colourOf[name];
      item.appendChild(swatch);
      item.appendChild(document.createTextNode(name));
      box.appendChild(item);
    });
    parent.appendChild(box);
  }

  function timeline(parent, data, colourOf) {
    var s = section(parent, 'Alerts over time (per ' + (data.timeline.bucketSeconds >= 86400 ?
        (data.timeline.bucketSeconds === 86400 ? 'day' : (data.timeline.bucketSeconds / 86400) + ' days') :
        'hour') + ', UTC), by attack description', 'timeline');
    var labels = data.timeline.labels, counts = data.timeline.counts;
    if (labels.length === 0) { s.appendChild(el('p', 'empty', 'No alert with a readable log time.')); return; }
    // The busiest descriptions in their colours, the rest stacked as one "Other".
    var names = data.descriptionCounts.map(function (d) { return d[0]; }).slice(0, PALETTE.length);
    var grouped = data.descriptionCounts.length > names.length;
    if (grouped) { names.push('Other'); colourOf = Object.assign({}, colourOf, {Other: OTHER}); }
    counts = counts.map(function (c) {
      if (!grouped) return c;
      var head = c.slice(0, PALETTE.length), rest = 0;
      for (var k = PALETTE.length; k < c.length; k++) rest += c[k];
      head.push(rest);
      return head;
    });
    var W = 1000, H = 240, left = 48, right = 8, top = 8, bottom = 36;
    var max = 1;
    counts.forEach(function (c) { var t = 0; c.forEach(function (v) { t += v; }); if (t > max) max = t; });
    var chart = svg('svg', {'class': 'chart', viewBox: '0 0 ' + W + ' ' + H, role: 'img',
                            'aria-label': 'Alerts over time'}, s);
    var plotW = W - left - right, plotH = H - top - bottom, bar = plotW / labels.length;
    svg('line', {'class': 'axis', x1: left, y1: top + plotH, x2: W - right, y2: top + plotH}, chart);
    svg('line', {'class': 'axis', x1: left, y1: top, x2: left, y2: top + plotH}, chart);
    svg('text', {x: left - 4, y: top + 10, 'text-anchor': 'end'}, chart).textContent = fmt(max);
    svg('text', {x: left - 4, y: top + plotH, 'text-anchor': 'end'}, chart).textContent = '0';
    counts.forEach(function (c, b) {
      var y = top + plotH, total = 0;
      c.forEach(function (v, d) {
        if (!v) return;
        total += v;
        var h = v / max * plotH;
        y -= h;
        var r = svg('rect', {x: left + b * bar, y: y, width: Math.max(bar - (bar > 3 ? 1 : 0), 0.5), height: h,
                             fill: colourOf[names[d]]}, chart);
        tip(r, labels[b] + ' \u2014 ' + names[d] + ': ' + fmt(v));
      });
    });
    var marks = labels.length === 1 ? [0] : [0, Math.floor((labels.length - 1) / 2), labels.length - 1];
    marks.forEach(function (b, i) {
      svg('text', {x: left + b * bar + bar / 2, y: H - 14,
                   'text-anchor': i === 0 ? 'start' : (i === marks.length - 1 ? 'end' : 'middle')}, chart)
          .textContent = labels[b];
    });
    legend(s, names, colourOf);
  }

  // Horizontal bars: items are [label, count, colour?].
  function bars(parent, title, items, id, note) {
    var s = section(parent, title, id);
    if (note) s.appendChild(el('p', 'empty', note));
    if (items.length === 0) { s.appendChild(el('p', 'empty', 'None.')); return s; }
    var W = 600, row = 22, labelW = 250, H = items.length * row + 4;
    var max = 1;
    items.forEach(function (it) { if (it[1] > max) max = it[1]; });
    var chart = svg('svg', {'class': 'chart', viewBox: '0 0 ' + W + ' ' + H, role: 'img', 'aria-label': title}, s);
    items.forEach(function (it, i) {
      var y = i * row + 2;
      var label = svg('text', {x: labelW - 6, y: y + 14, 'text-anchor': 'end'}, chart);
      label.textContent = cut(it[0], 36);
      tip(label, it[0]);
      var w = Math.max(it[1] / max * (W - labelW - 70), 1);
      var r = svg('rect', {x: labelW, y: y + 2, width: w, height: row - 6, fill: it[2] || PALETTE[0]}, chart);
      tip(r, it[0] + ': ' + fmt(it[1]));
      svg('text', {x: labelW + w + 4, y: y + 14}, chart).textContent = fmt(it[1]);
    });
    return s;
  }

  // A paged table over some rows (an Int32Array of row numbers) with its own
  // filter and sort. Clicking a header sorts by that column, again reverses.
  function Table(parent, data, base, id, title) {
    var rows = data.rows, names = data.descriptions, multiFile = data.files.length > 1;
    var s = section(parent, title, id);
    var controls = el('div', 'controls');
    var search = el('input');
    search.type = 'search';
    search.placeholder = 'Filter: any text in the row';
    var description = el('select');
    description.appendChild(new Option('All descriptions', ''));
    data.descriptionCounts.forEach(function (d) { description.appendChild(new Option(d[0], d[0])); });
    var status = el('select');
    [['All statuses', ''], ['1xx', '1'], ['2xx', '2'], ['3xx', '3'], ['4xx', '4'], ['5xx', '5'],
     ['2xx or 3xx', '23']].forEach(function (o) { status.appendChild(new Option(o[0], o[1])); });
    var prev = el('button', '', '\u2039 Previous'), next = el('button', '', 'Next \u203A');
    var pager = el('span', 'pager');
    [search, description, status, prev, next, pager].forEach(function (c) { controls.appendChild(c); });
    s.appendChild(controls);
    var table = el('table');
    var head = el('thead'), headRow = el('tr');
    var columns = ['Date / Time', 'Intruder IP', 'Request', 'Attack Description', 'Status'];
    var widths = ['15%', '11%', '40%', '19%', '15%'];
    if (multiFile) { columns.push('Log File'); widths = ['14%', '10%', '34%', '17%', '12%', '13%']; }
    var headers = columns.map(function (name, c) {
      var th = el('th', '', name);
      th.style.width = widths[c];
      th.addEventListener('click', function () { sortBy(c); });
      headRow.appendChild(th);
      return th;
    });
    head.appendChild(headRow);
    table.appendChild(head);
    var body = el('tbody');
    table.appendChild(body);
    s.appendChild(table);

    var view = base, page = 0, sortColumn = -1, ascending = true, lower = {};
    function lowered(name) {
      if (!lower[name]) lower[name] = rows[name].map(function (t) { return String(t).toLowerCase(); });
      return lower[name];
    }
    function loweredList(list) { return list.map(function (t) { return String(t).toLowerCase(); }); }

    function applyFilter() {
      var q = search.value.trim().toLowerCase(), d = description.value, st = status.value;
      var wanted = -1;
      if (d) wanted = names.indexOf(d);
      if (!q && !d && !st) { view = base; sortView(); page = 0; render(); return; }
      var ipHit = null, stHit = null, dHit = null, fHit = null, req = null, dates = null;
      if (q) {
        ipHit = loweredList(rows.ips).map(function (t) { return t.indexOf(q) >= 0; });
        stHit = loweredList(rows.statusTexts).map(function (t) { return t.indexOf(q) >= 0; });
        dHit = loweredList(names).map(function (t) { return t.indexOf(q) >= 0; });
        fHit = loweredList(data.files).map(function (t) { return t.indexOf(q) >= 0; });
        req = lowered('r');
        dates = lowered('d');
      }
      var out = new Int32Array(base.length), n = 0;
      for (var k = 0; k < base.length; k++) {
        var r = base[k];
        if (wanted >= 0 && rows.a[r] !== wanted) continue;
        if (d && wanted < 0) continue;
        if (st) {
          var cls = Math.floor(rows.c[r] / 100);
          if (st === '23' ? (cls !== 2 && cls !== 3) : String(cls) !== st) continue;
        }
        if (q && !(ipHit[rows.i[r]] || stHit[rows.s[r]] || dHit[rows.a[r]] || (multiFile && fHit[rows.f[r]]) ||
                   req[r].indexOf(q) >= 0 || dates[r].indexOf(q) >= 0)) continue;
        out[n++] = r;
      }
      view = out.subarray(0, n);
      sortView();
      page = 0;
      render();
    }

    function rankOf(list) {
      var order = list.map(function (t, i) { return i; });
      order.sort(function (a, b) {
        var x = String(list[a]).toLowerCase(), y = String(list[b]).toLowerCase();
        return x < y ? -1 : (x > y ? 1 : 0);
      });
      var rank = new Float64Array(list.length);
      order.forEach(function (item, i) { rank[item] = i; });
      return rank;
    }

    function sortView() {
      if (sortColumn < 0) return;
      var sorted = Int32Array.from(view), sign = ascending ? 1 : -1;
      if (sortColumn === 2) {
        var req = lowered('r');
        sorted.sort(function (a, b) { return sign * (req[a] < req[b] ? -1 : (req[a] > req[b] ? 1 : 0)) || a - b; });
      } else {
        var key;
        if (sortColumn === 0) key = function (r) { return rows.t[r] === null ? -Infinity : rows.t[r]; };
        else if (sortColumn === 1) { var ipRank = rankOf(rows.ips); key = function (r) { return ipRank[rows.i[r]]; }; }
        else if (sortColumn === 3) { var dRank = rankOf(names); key = function (r) { return dRank[rows.a[r]]; }; }
        else if (sortColumn === 4) key = function (r) { return rows.c[r]; };
        else { var fRank = rankOf(data.files); key = function (r) { return fRank[rows.f[r]]; }; }
        var keys = new Float64Array(rows.n);
        for (var k = 0; k < sorted.length; k++) keys[sorted[k]] = key(sorted[k]);
        sorted.sort(function (a, b) { return sign * (keys[a] - keys[b]) || a - b; });
      }
      view = sorted;
    }

    function sortBy(column) {
      if (column === sortColumn) ascending = !ascending; else { sortColumn = column; ascending = true; }
      headers.forEach(function (th, c) {
        th.className = c === sortColumn ? (ascending ? 'sorted-up' : 'sorted-down') : '';
      });
      sortView();
      page = 0;
      render();
    }

    function render() {
      var pages = Math.max(1, Math.ceil(view.length / PAGE));
      if (page >= pages) page = pages - 1;
      var from = page * PAGE, to = Math.min(view.length, from + PAGE);
      var fragment = document.createDocumentFragment();
      for (var k = from; k < to; k++) {
        var r = view[k], tr = el('tr'), cls = Math.floor(rows.c[r] / 100);
        if (cls === 2 || cls === 3) tr.className = 'answered';
        var statusText = rows.statusTexts[rows.s[r]] || (rows.c[r] ? String(rows.c[r]) : '');
        var cells = [rows.d[r], rows.ips[rows.i[r]], rows.r[r], names[rows.a[r]], statusText];
        var classes = ['', '', 'req', '', 'status'];
        if (multiFile) { cells.push(data.files[rows.f[r]]); classes.push(''); }
        cells.forEach(function (text, c) {
          var td = el('td', classes[c], text);
          td.title = text;
          tr.appendChild(td);
        });
        fragment.appendChild(tr);
      }
      body.textContent = '';
      body.appendChild(fragment);
      pager.textContent = view.length === 0 ? 'No matching alerts' :
          'Alerts ' + fmt(from + 1) + '\u2013' + fmt(to) + ' of ' + fmt(view.length) + ' (page ' + fmt(page + 1) +
          ' of ' + fmt(pages) + ')';
      s.setAttribute('data-shown', String(to - from));
      s.setAttribute('data-matching', String(view.length));
      prev.disabled = page === 0;
      next.disabled = page + 1 >= pages;
    }

    var timer = 0;
    search.addEventListener('input', function () { clearTimeout(timer); timer = setTimeout(applyFilter, 200); });
    description.addEventListener('change', applyFilter);
    status.addEventListener('change', applyFilter);
    prev.addEventListener('click', function () { page--; render(); });
    next.addEventListener('click', function () { page++; render(); });
    render();
    // A link to the report may carry the full table's filter: report.html#q=TEXT.
    var wanted = /[#&]q=([^&]*)/.exec(location.hash);
    if (id === 'alerts' && wanted) {
      search.value = decodeURIComponent(wanted[1]);
      var started = Date.now();
      applyFilter();
      s.setAttribute('data-filter-ms', String(Date.now() - started));
    }
  }

  function main() {
    var data = JSON.parse(document.getElementById('report-data').textContent);
    var report = document.getElementById('report');
    report.textContent = '';
    var colourOf = colours(data);
    cards(report, data);
    timeline(report, data, colourOf);
    var grid = el('div', 'grid');
    report.appendChild(grid);
    bars(grid, 'Attack descriptions', data.descriptionCounts.map(function (d) {
      return [d[0], d[1], colourOf[d[0]]];
    }), 'descriptions');
    var statusNames = ['other', '1xx', '2xx', '3xx', '4xx', '5xx'];
    var statusItems = [];
    [1, 2, 3, 4, 5, 0].forEach(function (c) {
      if (data.statusClasses[c] > 0)
        statusItems.push([statusNames[c], data.statusClasses[c], c === 2 || c === 3 ? '#c0392b' : '#7f8c8d']);
    });
    bars(grid, 'Status classes', statusItems, 'status-classes', '2xx and 3xx answers: the attack may have worked.');
    bars(grid, 'Top sources', data.sources.map(function (d) { return [d[0], d[1]]; }), 'top-sources');
    bars(grid, 'Top targeted paths', data.paths.map(function (d) { return [d[0], d[1], PALETTE[3]]; }), 'top-paths');

    var rows = data.rows, all = new Int32Array(rows.n), answered = [];
    for (var r = 0; r < rows.n; r++) {
      all[r] = r;
      var cls = Math.floor(rows.c[r] / 100);
      if (cls === 2 || cls === 3) answered.push(r);
    }
    Table(report, data, Int32Array.from(answered), 'answered',
          'Successful-looking attacks: answered 2xx or 3xx (' + fmt(answered.length) + ')');
    Table(report, data, all, 'alerts', 'All alerts (' + fmt(rows.n) + ')');
  }

  try {
    main();
    if (!root.hasAttribute('data-report-error')) root.setAttribute('data-report-ready', '1');
  } catch (error) {
    fail(error);
  }
})();
