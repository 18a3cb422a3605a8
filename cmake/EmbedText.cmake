# cmake -DINPUT=file -DOUTPUT=file.cpp -DNAME=kName -P EmbedText.cmake
# Writes a C++ file defining `extern const char NAME[]` with the input's text.
file(READ ${INPUT} text)
string(FIND "${text}" ")tervane_embed\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the raw-string delimiter")
endif()
file(WRITE ${OUTPUT} "// Generated from ${INPUT}; edit that file instead.\n"
  "extern const char ${NAME}[];\n"
  "const char ${NAME}[] = R\"tervane_embed(${text})tervane_embed\";\n")
