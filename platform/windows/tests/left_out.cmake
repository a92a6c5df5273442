# What the Windows build leaves out of its suites, each with why; the rest
# run under Wine.
set(OX_WINDOWS_LEFT_OUT_WHY
  # the desktop's socket lock (a second process knocking on a local socket);
  # test_windows_host checks the named mutex and its knock
  "test_instance_wake"
  # fills a tmpfs it mounts (a Linux mount); test_windows_host checks the
  # Windows replacement
  "test_replacing_file"
  # refuse writes through a tmpfs they mount, make FIFOs, kill child
  # programs mid-save or bound a hung open with alarm(2) (Linux calls);
  # test_windows_host checks the Windows opener (folders, devices, pipes),
  # the held temporaries, the moves without replacing and the saves in
  # %APPDATA%
  "test_save_places" "test_hostile_files" "test_screenshot"
  # measures resident memory through /proc and sysconf
  "test_soak"
  # hear songs in the mix: the Windows build sends them to Windows' MIDI
  # output (test_windows_midi checks it on a recording device), and Wine has
  # no MIDI device here
  "test_midi" "test_midi_sdl" "test_audio_stress_sdl"
)
list(JOIN OX_WINDOWS_LEFT_OUT_WHY "|" joined)
set(OX_WINDOWS_LEFT_OUT "/(${joined})\\.cpp$")

# The suites that check the engine against sox and ImageMagick (Linux tools)
# run here on what those tools made for the same suites on Linux
# (tool_media.sh, tests/support/tool_media.h).
#
# Single cases left out (gtest filters), and why:
#   MidiClockSdl.WithoutAnOutputTheEnd...  plays a song (no MIDI device under Wine)
#   PackTest.NamesThatDifferOnlyInCase...  needs two files whose names differ
#       only in case, which Windows' folders cannot hold
#   Mixer.MusicAndEight..., MidiHostile.BigSongs...  open songs on the MIDI
#       output (no MIDI device under Wine)
#   OSVersion.Table  its last check says the running system is not Windows
#   System.PathsWithAndWithoutDataFolder  writes its fixture in text mode,
#       which doubles the fixture's own CR on Windows
#   TempDir.ManyInARow...  checks Unix permission bits, which Windows' folders do not have
#   the odd folders named a\b and caf\xE9 (Names/OddFolder.../6 and .../7,
#       kFolderNames' 7th and 8th)  a backslash inside one name and bytes
#       that are not UTF-8: Windows' folders cannot hold either (the
#       backslash separates two folders there; the folder named a\b still
#       loads the game's pictures and runs)
#   HostNames.RoundTripAndReadableForm  expects host paths back with '/':
#       Windows' host separator is '\' (test_windows_host checks that form)
set(OX_WINDOWS_SKIP_test_packs "PackTest.NamesThatDifferOnlyInCaseAreTwoPictures")
set(OX_WINDOWS_SKIP_test_mixer "Mixer.MusicAndEightFullScaleEffectsNeverReachTheRailsWhileALoneEffectKeepsItsSamples")
set(OX_WINDOWS_SKIP_test_midi_hostile "MidiHostile.BigSongsShortOfTheLimitsStillOpen")
set(OX_WINDOWS_SKIP_test_midi_clock_sdl "MidiClockSdl.WithoutAnOutputTheEndWakesAWaitingLoop")
set(OX_WINDOWS_SKIP_test_system "OSVersion.Table:System.PathsWithAndWithoutDataFolder")
set(OX_WINDOWS_SKIP_test_harness "TempDir.ManyInARowAreDistinctNewPrivateFolders")
set(OX_WINDOWS_SKIP_test_blocks_folders "Names/OddFolder.*/7:Names/OddFolder.DataFolderFileInAnOddWindowsFolder/6:\
HostNames.RoundTripAndReadableForm")
