// FluidSynth for the sequencer: its own emscripten module (libfluidsynth.js,
// the C API with its wasm inside) brought up before main runs, as a run
// dependency of ours, and left at Module.oxFluid. Its text declares a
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

  function load() {
    addRunDependency('ox-fluidsynth');
    var finished = false;
    var done = function (fluid, why) {
      if (finished) return;
      finished = true;
      Module.oxFluid = fluid;
      Module.oxFluidWhy = fluid ? '' : why;
      removeRunDependency('ox-fluidsynth');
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

  if (typeof Module.preRun == 'function') Module.preRun = [Module.preRun];
  (Module.preRun = Module.preRun || []).push(load);
})();
