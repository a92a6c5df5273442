# What the Windows build leaves out of its suites, each with why; the rest
# run under Wine.
set(OX_WINDOWS_LEFT_OUT_WHY
  # the desktop's socket lock (a second process knocking on a local socket);
  # test_windows_host checks the named mutex and its knock
  "test_instance_wake"
  # start a child program and wait for it with fork/waitpid (POSIX process calls)
  "test_oxpack" "test_oxpack_sounds" "test_blocks_folders"
  # fills a tmpfs it mounts (a Linux mount); test_windows_host checks the
  # Windows replacement
  "test_replacing_file"
  # measures resident memory through /proc and sysconf
  "test_soak"
  # hear songs in the mix: the Windows build sends them to Windows' MIDI
  # output (test_windows_midi checks it on a recording device), and Wine has
  # no MIDI device here
  "test_midi" "test_midi_sdl" "test_audio_stress_sdl"
  # most of its cases make their sounds with sox, a Linux tool started as a
  # child program (the suite's helpers call it)
  "test_sound"
)
list(JOIN OX_WINDOWS_LEFT_OUT_WHY "|" joined)
set(OX_WINDOWS_LEFT_OUT "/(${joined})\\.cpp$")

# Single cases left out (gtest filters), and why:
#   BmpImageMagick, CaptureTest.ImageMagick...  read their pictures with
#       ImageMagick, a Linux tool started as a child program
#   SoundPack.AnEntry..., MixerSdl.SystemSound..., StreamSdl, the
#       WaveFormats cases named below  make their
#       sounds with sox, a Linux tool started as a child program
#   MidiClockSdl.WithoutAnOutputTheEnd...  plays a song (no MIDI device under Wine)
#   OSVersion.Table  its last check says the running system is not Windows
#   System.PathsWithAndWithoutDataFolder  writes its fixture in text mode,
#       which doubles the fixture's own CR on Windows
#   TempDir.ManyInARow...  checks Unix permission bits, which Windows' folders do not have
#   Screenshot.EachRequest...  points $XDG_PICTURES_DIR at its folder; on
#       Windows screenshots go to the Pictures known folder (test_windows_host)
set(OX_WINDOWS_SKIP_test_bmp "BmpImageMagick.*")
set(OX_WINDOWS_SKIP_test_capture "CaptureTest.ImageMagickReadsTheSamePixels")
set(OX_WINDOWS_SKIP_test_sound_pack
  "SoundPack.AnEntryPlaysBackSampleExactAgainstItsWaveFile:SoundPack.AnEntryWithALongerFormatRecordIsSteppedOver")
set(OX_WINDOWS_SKIP_test_wave_formats "WaveFormats.SoxFilesOfEveryEncodingSoundAsSoxReadsThem:\
WaveFormats.RiffSizesWritersGetWrongStillLoad:WaveFormats.AlsaUtilsSoundsLoad")
set(OX_WINDOWS_SKIP_test_mixer_sdl "MixerSdl.SystemSoundBlocksForItsLength")
set(OX_WINDOWS_SKIP_test_sound_stream_sdl "*StreamSdl.*")
set(OX_WINDOWS_SKIP_test_midi_clock_sdl "MidiClockSdl.WithoutAnOutputTheEndWakesAWaitingLoop")
set(OX_WINDOWS_SKIP_test_system "OSVersion.Table:System.PathsWithAndWithoutDataFolder")
set(OX_WINDOWS_SKIP_test_harness "TempDir.ManyInARowAreDistinctNewPrivateFolders")
set(OX_WINDOWS_SKIP_test_screenshot "Screenshot.EachRequestWritesANewFileThatOthersRead")
