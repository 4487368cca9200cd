# Writes OUT: each picture and sound of ASSET_DIR as a constant byte array with its exact
# length beside it, the storage padded with zeros to a multiple of four.
set(files "iImage:atlas.png" "iMenu:menu.png" "iDigit:digits.bmp" "iKivo:badge.bmp" "iFont:font.png"
  "iSoundDeal:deal.wav" "iSoundSelect:select.wav" "iSoundMove:move.wav"
  "iSoundNoMove:no-move.wav" "iSoundPerfect:perfect.wav" "iSoundTakeBack:take-back.wav")
set(text "// Generated from assets/ by cmake/embed-assets.cmake.\n#include \"assets.h\"\n")
foreach(entry ${files})
  string(REPLACE ":" ";" parts ${entry})
  list(GET parts 0 name)
  list(GET parts 1 file)
  file(SIZE ${ASSET_DIR}/${file} size)
  file(READ ${ASSET_DIR}/${file} hex HEX)
  math(EXPR padding "(4 - ${size} % 4) % 4")
  foreach(i RANGE 1 ${padding})
    if(padding GREATER 0)
      string(APPEND hex "00")
    endif()
  endforeach()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
  string(APPEND text "\nalignas(4) const Uint8 ${name}[] = {\n${bytes}\n};\nconst Uint32 ${name}_size = ${size};\n")
endforeach()
file(WRITE ${OUT}.tmp "${text}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
