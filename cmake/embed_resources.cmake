# Writes OUTPUT, the source file that holds every file of FOLDER. Run with cmake -P.

file(GLOB names RELATIVE ${FOLDER} ${FOLDER}/*)
set(index 0)
foreach(name IN LISTS names)
    file(READ ${FOLDER}/${name} hex HEX)
    string(REGEX REPLACE "(..)" "\\\\x\\1" bytes "${hex}")
    string(APPEND definitions "const char kFile${index}[] = \"${bytes}\";\n")
    string(APPEND lookups "    if (name == \"${name}\")\n        return {kFile${index}, sizeof kFile${index} - 1};\n")
    math(EXPR index "${index} + 1")
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/embedded_resources.cpp.in ${OUTPUT} @ONLY)
