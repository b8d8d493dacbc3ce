# Turns a text file (one entry per line, blank lines ignored) into a C++ source that defines
#   std::span<const std::string_view> <FUNCTION>()
# Run as: cmake -DINPUT=... -DOUTPUT=... -DFUNCTION=... -DNAMESPACE=... -P EmbedLines.cmake
file(STRINGS "${INPUT}" lines ENCODING UTF-8)
set(body "")
set(count 0)
foreach(line IN LISTS lines)
    if(line STREQUAL "")
        continue()
    endif()
    string(REPLACE "\\" "\\\\" line "${line}")
    string(REPLACE "\"" "\\\"" line "${line}")
    string(APPEND body "    \"${line}\",\n")
    math(EXPR count "${count} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${INPUT}; do not edit.
#include <array>
#include <span>
#include <string_view>

namespace ${NAMESPACE} {
namespace {
constexpr std::array<std::string_view, ${count}> kEntries = {
${body}};
}  // namespace

std::span<const std::string_view> ${FUNCTION}() { return kEntries; }
}  // namespace ${NAMESPACE}
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
