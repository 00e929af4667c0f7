# cmake -DDATA_DIR=dir -DOUT=file.cpp -P embed_text.cmake
# Turns every file of DATA_DIR into bytes of a C++ table, looked up by name
# through skid::local::builtinData().
file(GLOB files RELATIVE ${DATA_DIR} ${DATA_DIR}/*)
list(SORT files)
set(body "")
set(table "")
set(i 0)
foreach(name ${files})
  file(READ ${DATA_DIR}/${name} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(LENGTH "${hex}" hexlen)
  math(EXPR len "${hexlen} / 2")
  string(APPEND body "const unsigned char d${i}[] = {${bytes} 0};\n")
  string(APPEND table "    {\"${name}\", {reinterpret_cast<const char*>(d${i}), ${len}}},\n")
  math(EXPR i "${i} + 1")
endforeach()
file(WRITE ${OUT}.new "// Generated from ${DATA_DIR}; do not edit.
#include \"local/builtin_data.h\"

#include <map>

namespace skid::local {
namespace {
${body}}  // namespace

std::string_view builtinData(std::string_view name) {
  static const std::map<std::string_view, std::string_view> files = {
${table}  };
  auto it = files.find(name);
  return it == files.end() ? std::string_view() : it->second;
}

}  // namespace skid::local
")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
