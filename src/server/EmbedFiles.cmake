# Writes OUTPUT, a C++ file that holds the bytes of the files FILES names
# (NAME=PATH pairs, separated by ";"), for SiteFiles.h's EmbeddedSiteFiles().
# Run as a build step: cmake -DOUTPUT=... -DFILES=... -P EmbedFiles.cmake
set(arrays "")
set(entries "")
set(index 0)
foreach(pair IN LISTS FILES)
  string(FIND "${pair}" "=" at)
  string(SUBSTRING "${pair}" 0 ${at} name)
  math(EXPR from "${at} + 1")
  string(SUBSTRING "${pair}" ${from} -1 path)
  file(READ "${path}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(APPEND arrays "const char File${index}[] = {${bytes}};\n")
  string(APPEND entries "        {\"${name}\", {File${index}, sizeof File${index}}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.new" "// Made by EmbedFiles.cmake from the files the generator in tools/ renders.\n"
  "#include \"server/SiteFiles.h\"\n\nnamespace {\n${arrays}}\n\n"
  "std::span<const TEmbeddedFile> EmbeddedSiteFiles()\n{\n"
  "    static const TEmbeddedFile files[] = {\n${entries}    };\n    return files;\n}\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
