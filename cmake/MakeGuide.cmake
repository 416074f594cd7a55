# The README as a web page that Windows opens with a double click: cmark turns the Markdown
# into HTML, and this wraps it into a page that says its encoding (the guide names folders in
# any script). Run with -DCMARK= -DIN= -DOUT=.
execute_process(COMMAND ${CMARK} --to html ${IN} OUTPUT_VARIABLE body RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cmark could not read ${IN}")
endif()
file(WRITE ${OUT} "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<title>OstraManager guide</title>
<style>
body { font-family: 'Segoe UI', sans-serif; max-width: 52em; margin: 2em auto; padding: 0 1em;
       line-height: 1.45; }
img { max-width: 100%; }
pre, code { font-family: Consolas, monospace; }
pre { background: #f4f4f4; padding: 0.6em; overflow-x: auto; }
table { border-collapse: collapse; }
td, th { border: 1px solid #ccc; padding: 0.2em 0.5em; }
</style>
</head>
<body>
${body}</body>
</html>
")
