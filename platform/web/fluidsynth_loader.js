// FluidSynth for the sequencer: its own emscripten module (libfluidsynth.js,
// the C API with its wasm inside), left at Module.oxFluid. On a page it is
// fetched at the first song (Module.oxMusicFetch, with the SoundFont), so a
// game that plays no music never downloads either; under node it is brought
// up before main runs, as a run dependency of ours. Its text declares a
// `var Module` of its own, so it is evaluated inside a function where that
// name is local. Without it (the file missing or failing) the game still
// runs: Module.oxFluidWhy says why, and songs fail to open with that reason.
(function () {
  var NAME = 'libfluidsynth.js';
  var inNode = typeof process == 'object' && !!process.versions && !!process.versions.node;

  // FluidSynth's errors are worth a line; its warnings (a missing drum
  // preset, say) and everything said during the SoundFont search are not.
  function log(fluid, line) {
    if (fluid.oxQuiet) return;
    if (/^fluidsynth: (panic|error):/.test(line)) console.warn('ox: ' + line);
  }

  function start(text, done) {
    var fluid = {};
    fluid.print = function (line) { log(fluid, line); };
    fluid.printErr = function (line) { log(fluid, line); };
    // A NUL-terminated UTF-8 copy of a string in the module's memory (the
    // caller frees it), by our own encoder: not every build exports one.
    fluid.oxText = function (text) {
      var bytes = new TextEncoder().encode(text), p = fluid._malloc(bytes.length + 1);
      fluid.HEAPU8.set(bytes, p);
      fluid.HEAPU8[p + bytes.length] = 0;
      return p;
    };
    fluid.onRuntimeInitialized = function () { done(fluid); };
    fluid.onAbort = function (what) { done(null, NAME + ' stopped: ' + what); };
    try {
      new Function('Module', 'require', '__dirname', text)(fluid, inNode ? require : undefined,
                                                           inNode ? __dirname : '');
    } catch (e) {
      done(null, NAME + ' failed: ' + e);
    }
  }

  var loading = false, loaded = false;
  // Starts bringing the module up (once); `then` is called when it is up or
  // has failed.
  function load(then) {
    loading = true;
    var finished = false;
    var done = function (fluid, why) {
      if (finished) return;
      finished = true;
      Module.oxFluid = fluid;
      Module.oxFluidWhy = fluid ? '' : why;
      loaded = true;
      then();
    };
    if (inNode) {
      require('fs').readFile(require('path').join(__dirname, NAME), 'utf8', function (err, text) {
        if (err) done(null, NAME + ' is missing');
        else start(text, done);
      });
      return;
    }
    fetch(NAME).then(function (r) {
      if (!r.ok) throw new Error(NAME + ' is missing (' + r.status + ')');
      return r.text();
    }).then(function (text) { start(text, done); }, function (e) { done(null, e.message || String(e)); });
  }

  // Every call into the module goes through here. A module that aborts
  // (its memory exhausted, say) throws from then on: it is dropped with one
  // line, its reason kept for the next song's refusal, and the call gives
  // `fallback`, so the fault never reaches the game's code through the
  // mixer or a command.
  Module.oxFluidCall = function (call, fallback) {
    var fluid = Module.oxFluid;
    if (!fluid) return fallback;
    try {
      return call(fluid);
    } catch (e) {
      if (Module.oxFluid === fluid) {
        Module.oxFluid = null;
        Module.oxFluidWhy = NAME + ' stopped: ' + (e && e.message ? e.message : e);
        console.warn('ox: MIDI music stopped (' + Module.oxFluidWhy + ')');
      }
      return fallback;
    }
  };

  // The page's SoundFonts (the files page_files.js lists under /ox/sounds/).
  function soundFonts() {
    return (Module.oxFileList || []).filter(function (e) { return e.path.indexOf('/ox/sounds/') === 0; });
  }

  // What a song needs, fetched if it is not there yet: 1 once the module is
  // up (or has failed) and the SoundFonts are in the page's files (or cannot
  // be had), 0 while any is on its way. The sequencer's open waits on it.
  Module.oxMusicFetch = function () {
    if (!loading) load(function () {});
    var ready = loaded;
    soundFonts().forEach(function (e) { if (Module.oxFileWhole(e.path) === 0) ready = false; });
    return ready ? 1 : 0;
  };
  // A promise of the same, for a page that wants music ready before a
  // game's first song (a test, or a menu with a music switch).
  Module.oxMusicReady = function () {
    return new Promise(function (resolve) {
      var look = function () { if (Module.oxMusicFetch()) resolve(); else setTimeout(look, 5); };
      look();
    });
  };

  if (inNode) {
    if (typeof Module.preRun == 'function') Module.preRun = [Module.preRun];
    (Module.preRun = Module.preRun || []).push(function () {
      addRunDependency('ox-fluidsynth');
      load(function () { removeRunDependency('ox-fluidsynth'); });
    });
  }
})();
