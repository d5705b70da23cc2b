# cmake -DINPUT=FILE -DOUTPUT=FILE.inc -P EmbedText.cmake: FILE's text as one C++ raw
# string literal, for a source file to #include where a string is expected.
file(READ "${INPUT}" text)
set(delimiter "korvel_text")
string(FIND "${text}" ")${delimiter}\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the raw string's end \")${delimiter}\"")
endif()
# Written only when it changes, so an unchanged text compiles nothing again.
file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT "R\"${delimiter}(@text@)${delimiter}\"\n" @ONLY)
