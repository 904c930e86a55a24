# Renders every icon of the table with rsvg-convert and writes the PNG bytes into one C++ file.
# cmake -DTABLE=icons.txt -DOUT=icon_data.cpp -DWORK=<folder> -DRSVG=<rsvg-convert> -P this
file(STRINGS "${TABLE}" lines ENCODING UTF-8)
file(MAKE_DIRECTORY "${WORK}")
set(arrays "")
set(entries "")
set(count 0)
foreach(line IN LISTS lines)
    if(line MATCHES "^#" OR line STREQUAL "")
        continue()
    endif()
    if(NOT line MATCHES "^([a-z0-9_]+) ([0-9]+) (.*)$")
        message(FATAL_ERROR "icons: cannot read the line: ${line}")
    endif()
    set(name "${CMAKE_MATCH_1}")
    set(size "${CMAKE_MATCH_2}")
    set(body "${CMAKE_MATCH_3}")
    file(WRITE "${WORK}/${name}.svg"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" "
        "stroke=\"#000\" stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\">"
        "${body}</svg>\n")
    execute_process(COMMAND "${RSVG}" -w ${size} -h ${size} -o "${WORK}/${name}.png"
                            "${WORK}/${name}.svg"
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "icons: rsvg-convert failed on ${name}")
    endif()
    file(READ "${WORK}/${name}.png" hex HEX)
    string(LENGTH "${hex}" hex_length)
    math(EXPR length "${hex_length} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(APPEND arrays "const unsigned char png_${name}[${length}] = {${bytes}};\n")
    string(APPEND entries "    {\"${name}\", ${size}, png_${name}, ${length}},\n")
    math(EXPR count "${count} + 1")
endforeach()
file(WRITE "${OUT}.tmp"
    "// Generated from gui/icons/icons.txt by embed_icons.cmake; do not edit.\n"
    "#include \"gui/icons/icon_data.h\"\n\nnamespace vantrel::gui {\nnamespace {\n"
    "${arrays}} // namespace\n\nconst std::array<IconData, ${count}> icon_data{{\n${entries}}};\n\n"
    "} // namespace vantrel::gui\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
