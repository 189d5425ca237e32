# Whole-pack check of the baked assets: pictures with their sizes, skeletons against their
# atlases and the names the game asks for, sound registries against their files, font, shader,
# and every asset path written in the game's sources.
if(VQ_BAKE_ASSETS AND TARGET assets)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME assets_pack_check
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/bake/check_assets.py
      --pack ${VQ_ASSET_DIR} --source ${CMAKE_SOURCE_DIR})
  add_test(NAME assets_bake_failures
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/bake/test_bake.py)
  set_tests_properties(assets_pack_check assets_bake_failures PROPERTIES LABELS assets TIMEOUT 120)
endif()
