# Run at build time (cmake -P): writes a header that defines the character
# array NAME holding the text of INPUT, as one raw string literal, so that a
# program carries the text of a file the repository keeps for other readers
# too.
#
#   INPUT   the text file
#   OUTPUT  the header to write
#   NAME    the array the header defines

cmake_policy(VERSION 3.25)
file(READ "${INPUT}" text)
# The literal ends at its delimiter: a text holding it cannot be carried.
if(text MATCHES "\\)text\"")
  message(FATAL_ERROR "${INPUT} holds \")text\"\", which would end its literal")
endif()
file(CONFIGURE OUTPUT "${OUTPUT}" @ONLY CONTENT
"// Made from @INPUT@ when the program is built; edit that file instead.
#pragma once
inline constexpr char @NAME@[] = R\"text(@text@)text\";
")
