// The page's files fetched after it starts (Module.oxFileList, written by
// ox_add_game): the faces and the SoundFont, each cut into parts under
// ox-files/. A face is read part by part as FreeType asks for its bytes
// (font_face_web.cpp waits for a missing part), and all of its parts are
// fetched once the first frame is shown; the SoundFont is fetched whole at
// the first song and written into the page's files. Under node the suites
// read the host's files and nothing here is used.
(function () {
  var RETRIES = 2;  // more tries of a part that fails to arrive
  var files = {};   // page path -> { entry, parts, pending, tries, why, whole }

  function state(path) {
    if (!files[path]) {
      var list = Module.oxFileList || [];
      for (var i = 0; i < list.length; ++i) {
        if (list[i].path !== path) continue;
        var n = Math.max(1, Math.ceil(list[i].size / list[i].partBytes));
        files[path] = { entry: list[i], parts: new Array(n).fill(null), pending: new Array(n).fill(false),
                        tries: new Array(n).fill(0), why: '', whole: false };
      }
    }
    return files[path] || null;
  }

  function partSize(f, k) {
    return Math.min(f.entry.partBytes, f.entry.size - k * f.entry.partBytes);
  }

  function fetchPart(f, k) {
    if (f.parts[k] || f.pending[k] || f.why) return;
    f.pending[k] = true;
    var url = f.entry.url + '.' + k;
    fetch(url).then(function (r) {
      if (!r.ok) throw new Error(url + ' is missing (' + r.status + ')');
      return r.arrayBuffer();
    }).then(function (b) {
      if (b.byteLength !== partSize(f, k)) throw new Error(url + ' holds ' + b.byteLength + ' bytes, not ' + partSize(f, k));
      f.parts[k] = new Uint8Array(b);
      f.pending[k] = false;
      if (k === 0) fetchTables(f);
    }, function (e) {
      f.pending[k] = false;
      if (++f.tries[k] <= RETRIES) {
        fetchPart(f, k);
        return;
      }
      f.why = e.message || String(e);
      console.warn('ox: ' + f.entry.path + ' cannot be fetched (' + f.why + ')');
    });
  }

  // FreeType reads a face's tables one after another as it opens it: once
  // the first part (with the table directory) of a face is here, the parts
  // of every table it reads at the open, and of its first glyphs (the Latin
  // ones, in the faces here), are fetched together rather than in turn.
  var LATER_TABLES = ['glyf', 'post', 'vmtx', 'GSUB', 'GPOS', 'GDEF', 'EBDT', 'CBDT', 'DSIG'];
  var FIRST_GLYPH_BYTES = 65536;
  function fetchTables(f) {
    var d = f.parts[0];
    if (d.length < 12) return;
    var v = new DataView(d.buffer, d.byteOffset, d.byteLength), version = v.getUint32(0);
    if (version !== 0x00010000 && version !== 0x74727565 && version !== 0x4f54544f) return;  // not a face
    var n = v.getUint16(4), B = f.entry.partBytes;
    for (var i = 0; i < n && 12 + 16 * i + 16 <= d.length; ++i) {
      var at = 12 + 16 * i, tag = String.fromCharCode(d[at], d[at + 1], d[at + 2], d[at + 3]);
      var offset = v.getUint32(at + 8), length = v.getUint32(at + 12);
      if (tag === 'glyf') length = Math.min(length, FIRST_GLYPH_BYTES);
      else if (LATER_TABLES.indexOf(tag) >= 0) continue;
      if (length === 0 || offset + length > f.entry.size) continue;
      for (var k = Math.floor(offset / B); k <= Math.floor((offset + length - 1) / B); ++k) fetchPart(f, k);
    }
  }

  // 1 when `path` is one of the files this page fetches later.
  Module.oxFileListed = function (path) { return state(path) ? 1 : 0; };
  // The listed file's size in bytes, or -1.
  Module.oxFileSize = function (path) {
    var f = state(path);
    return f ? f.entry.size : -1;
  };
  // Copies `count` bytes at `offset` of the listed file to `dest` in the
  // program's memory: 1 when copied, 0 while parts are on their way (their
  // fetches started), -1 when the file cannot be had or the range is outside it.
  Module.oxFileRead = function (path, offset, count, dest) {
    var f = state(path);
    if (!f || f.why || offset < 0 || count < 0 || offset + count > f.entry.size) return -1;
    if (count === 0) return 1;
    var B = f.entry.partBytes, first = Math.floor(offset / B), last = Math.floor((offset + count - 1) / B);
    var ready = true;
    for (var k = first; k <= last; ++k) {
      if (!f.parts[k]) {
        fetchPart(f, k);
        ready = false;
      }
    }
    if (!ready) return f.why ? -1 : 0;
    for (var k = first, at = dest; k <= last; ++k) {
      var from = Math.max(offset, k * B) - k * B, to = Math.min(offset + count, (k + 1) * B) - k * B;
      HEAPU8.set(f.parts[k].subarray(from, to), at);
      at += to - from;
    }
    return 1;
  };
  // Brings the whole listed file into the page's files at its path: 1 once
  // it is there, 0 while it is on its way, -1 when it cannot be had.
  Module.oxFileWhole = function (path) {
    var f = state(path);
    if (!f || f.why) return -1;
    if (f.whole) return 1;
    var ready = true;
    for (var k = 0; k < f.parts.length; ++k) {
      if (!f.parts[k]) {
        fetchPart(f, k);
        ready = false;
      }
    }
    if (!ready) return f.why ? -1 : 0;
    var bytes = new Uint8Array(f.entry.size);
    for (var k = 0; k < f.parts.length; ++k) bytes.set(f.parts[k], k * f.entry.partBytes);
    FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
    FS.writeFile(path, bytes);
    f.parts = f.parts.map(function () { return null; });  // the page's file holds them now
    f.whole = true;
    return 1;
  };
  // Why the listed file cannot be had ('' while it can).
  Module.oxFileWhy = function (path) {
    var f = state(path);
    return f ? f.why : path + ' is not one of the page\'s files';
  };
  // Parts of the files wanted after the first frame not yet here.
  Module.oxFilesAwaited = function () {
    var n = 0;
    (Module.oxFileList || []).forEach(function (e) {
      var f = e.afterFirstFrame ? state(e.path) : null;
      if (f) n += f.parts.filter(function (p) { return !p; }).length;
    });
    return n;
  };
  // Called once the first frame is shown: every part of the files wanted
  // after it (the faces) is fetched, so that text in a face not drawn yet
  // finds it there.
  Module.oxFilesAfterFirstFrame = function () {
    (Module.oxFileList || []).forEach(function (e) {
      var f = e.afterFirstFrame ? state(e.path) : null;
      if (f) for (var k = 0; k < f.parts.length; ++k) fetchPart(f, k);
    });
  };
})();
