# The pictures and sounds the examples and their tests use, made at build
# time by the tools in tools/ (shared by the native and the web build).
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# The one-file examples (examples/<name>.cpp), each with a suite of its own.
set(OX_EXAMPLES hello sprites sound pad)

# Target `target` draws the gallery's pictures into dir/bmp/gallery; the
# list of files goes to the variable named by `out`.
function(ox_gallery_pictures target dir out)
  set(pictures)
  foreach(picture photo ball texture lens tile)
    list(APPEND pictures ${dir}/bmp/gallery/${picture}.bmp)
  endforeach()
  add_custom_command(OUTPUT ${pictures}
    COMMAND ${Python3_EXECUTABLE} ${OX_MEDIA_ROOT}/tools/make_gallery_pictures.py ${dir}/bmp/gallery
    DEPENDS ${OX_MEDIA_ROOT}/tools/make_gallery_pictures.py
    COMMENT "Drawing the gallery's pictures")
  add_custom_target(${target} ALL DEPENDS ${pictures})
  set(${out} ${pictures} PARENT_SCOPE)
endfunction()

# Target `target` makes the sound example's tone and song in dir; the list
# of files goes to the variable named by `out`.
function(ox_example_media target dir out)
  set(media ${dir}/ex_tone.wav ${dir}/ex_song.mid)
  add_custom_command(OUTPUT ${media}
    COMMAND ${Python3_EXECUTABLE} ${OX_MEDIA_ROOT}/tools/make_example_media.py ${dir}
    DEPENDS ${OX_MEDIA_ROOT}/tools/make_example_media.py
    COMMENT "Making the sound example's tone and song")
  add_custom_target(${target} ALL DEPENDS ${media})
  set(${out} ${media} PARENT_SCOPE)
endfunction()
