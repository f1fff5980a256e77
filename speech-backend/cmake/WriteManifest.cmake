# Writes the model folder's manifest.tsv: the size, SHA-256 and relative path of every file in
# it, one tab-separated line each (the library checks them before PocketSphinx reads a file).
#   cmake -DMODEL_DIR=<folder> -P WriteManifest.cmake
if(NOT MODEL_DIR)
  message(FATAL_ERROR "WriteManifest: MODEL_DIR is not set")
endif()
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${MODEL_DIR} ${MODEL_DIR}/*)
list(REMOVE_ITEM files manifest.tsv)
list(SORT files)
set(text "# size\tsha256\tpath: every file of this model folder\n")
foreach(name IN LISTS files)
  file(SIZE ${MODEL_DIR}/${name} size)
  file(SHA256 ${MODEL_DIR}/${name} hash)
  string(APPEND text "${size}\t${hash}\t${name}\n")
endforeach()
file(WRITE ${MODEL_DIR}/manifest.tsv.part "${text}")
file(RENAME ${MODEL_DIR}/manifest.tsv.part ${MODEL_DIR}/manifest.tsv)
