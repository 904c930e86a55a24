# Turns the README into the user guide that Help opens when no help address is set: one HTML
# page with the README's pictures beside it, under the same relative paths.
# cmake -DCMARK=<cmark> -DREADME=<README.md> -DIMAGES=<docs/images> -DOUT=<folder> -P this
execute_process(COMMAND "${CMARK}" --to html "${README}" OUTPUT_VARIABLE body
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmark could not read ${README}")
endif()
file(WRITE "${OUT}/index.html"
    "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
    "<title>Vantrel: user guide</title>\n"
    "<style>body{max-width:50em;margin:2em auto;padding:0 1em;font-family:sans-serif;"
    "line-height:1.45}pre,code{background:#f3f3f3}pre{padding:.6em;overflow-x:auto}"
    "img{max-width:100%}table{border-collapse:collapse}td,th{border:1px solid #ccc;"
    "padding:.2em .5em}</style>\n</head><body>\n${body}</body></html>\n")
file(REMOVE_RECURSE "${OUT}/docs/images")
if(EXISTS "${IMAGES}")
    file(COPY "${IMAGES}" DESTINATION "${OUT}/docs")
endif()
