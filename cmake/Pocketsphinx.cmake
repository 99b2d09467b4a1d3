# Debian's pocketsphinx.pc names an include folder that does not exist, so the imported
# target is assembled by hand.
find_path(POCKETSPHINX_INCLUDE_DIR pocketsphinx.h PATH_SUFFIXES pocketsphinx)
find_path(SPHINXBASE_INCLUDE_DIR cmd_ln.h PATH_SUFFIXES x86_64-linux-gnu/sphinxbase sphinxbase)
find_library(POCKETSPHINX_LIBRARY pocketsphinx)
find_library(SPHINXBASE_LIBRARY sphinxbase)
add_library(oxu_pocketsphinx INTERFACE)
if(POCKETSPHINX_INCLUDE_DIR AND SPHINXBASE_INCLUDE_DIR AND POCKETSPHINX_LIBRARY AND SPHINXBASE_LIBRARY)
    get_filename_component(SPHINXBASE_PARENT ${SPHINXBASE_INCLUDE_DIR} DIRECTORY)
    target_include_directories(oxu_pocketsphinx SYSTEM INTERFACE
        ${POCKETSPHINX_INCLUDE_DIR} ${SPHINXBASE_INCLUDE_DIR} ${SPHINXBASE_PARENT})
    target_link_libraries(oxu_pocketsphinx INTERFACE ${POCKETSPHINX_LIBRARY} ${SPHINXBASE_LIBRARY})
    target_compile_definitions(oxu_pocketsphinx INTERFACE OXU_HAVE_POCKETSPHINX=1
        OXU_POCKETSPHINX_MODEL_DIR="/usr/share/pocketsphinx/model/en-us")
else()
    message(WARNING "pocketsphinx not found: dictation is built without a recogniser")
endif()
