# Packs the window's examples library for the page: library.json with each
# example's scenario text beside its file name, into one examples.json.
#   cmake -DLIBRARY=examples/library -DOUT=page/examples.json -P pack_examples.cmake
file(READ "${LIBRARY}/library.json" json)
string(JSON count LENGTH "${json}" examples)
math(EXPR last "${count} - 1")
foreach(k RANGE ${last})
  string(JSON name GET "${json}" examples ${k} file)
  file(READ "${LIBRARY}/${name}" text)
  # As a JSON string: backslashes and quotes escaped, lines joined by \n.
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  string(JSON json SET "${json}" examples ${k} scenario "\"${text}\"")
endforeach()
file(WRITE "${OUT}" "${json}\n")
