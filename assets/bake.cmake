# Bakes the asset pack into ${VQ_ASSET_DIR}: pictures rasterised from generated SVGs, sounds
# synthesised from recipes, skeletons, the font, the shader, settings and question files.
# Every step is its own build edge, so Ninja runs them in parallel and redoes only what changed;
# a failing step fails the build with the file's name.

find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(VQ_RSVG_CONVERT rsvg-convert)
find_program(VQ_SOX sox)
find_program(VQ_SOXI soxi)
find_program(VQ_CJPEG cjpeg)
foreach(tool VQ_RSVG_CONVERT VQ_SOX VQ_SOXI VQ_CJPEG)
  if(NOT ${tool})
    message(FATAL_ERROR "Asset bake: ${tool} not found; run scripts/setup (librsvg2-bin, libjpeg-turbo-progs, sox, libsox-fmt-all)")
  endif()
endforeach()

set(VQ_FONT_SOURCE /usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf CACHE FILEPATH "TrueType font baked as fonts/gamefont.otf")
if(NOT EXISTS ${VQ_FONT_SOURCE})
  message(FATAL_ERROR "Asset bake: ${VQ_FONT_SOURCE} is missing; run scripts/setup (fonts-quicksand)")
endif()

set(VQ_BAKE_TOOLS ${CMAKE_SOURCE_DIR}/tools/bake)
set(VQ_BAKE_SRC ${CMAKE_BINARY_DIR}/asset_sources)
set(VQ_PICTURE_MANIFEST ${CMAKE_SOURCE_DIR}/assets/pictures.txt)
set(VQ_SOUND_RECIPES ${CMAKE_SOURCE_DIR}/assets/sounds/recipes.txt)
file(GLOB VQ_BAKE_SCRIPTS CONFIGURE_DEPENDS ${VQ_BAKE_TOOLS}/*.py)
set(VQ_DRAWING_SCRIPTS ${VQ_BAKE_SCRIPTS})
list(FILTER VQ_DRAWING_SCRIPTS EXCLUDE REGEX "/(sounds|font|check_assets|test_bake|png2jpg|skeleton_frames)\\.py$")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${VQ_PICTURE_MANIFEST} ${VQ_SOUND_RECIPES} ${VQ_BAKE_SCRIPTS})

set(VQ_ASSET_OUTPUTS)

# Runs a bake script at configure time and returns its lines.
function(vq_bake_list out)
  execute_process(COMMAND ${Python3_EXECUTABLE} ${ARGN}
    OUTPUT_VARIABLE text ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "Asset bake: ${ARGN} failed:\n${err}")
  endif()
  string(STRIP "${text}" text)
  string(REPLACE "\n" ";" lines "${text}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# --- pictures: one SVG per picture (rewritten only when its text changes), then rsvg-convert ---
vq_bake_list(VQ_PICTURES ${VQ_BAKE_TOOLS}/pictures.py list ${VQ_PICTURE_MANIFEST})
set(VQ_PICTURE_SVGS)
set(VQ_PICTURE_PNGS)
foreach(entry ${VQ_PICTURES})
  string(REPLACE " " ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 1 width)
  list(GET fields 2 height)
  string(REGEX REPLACE "\\.(png|jpg)$" "" stem "${name}")
  set(svg ${VQ_BAKE_SRC}/pictures/${stem}.svg)
  set(out ${VQ_ASSET_DIR}/${name})
  get_filename_component(out_dir ${out} DIRECTORY)
  list(APPEND VQ_PICTURE_SVGS ${svg})
  if(name MATCHES "\\.jpg$")
    # JPEG pictures go through a PNG of their own, then cjpeg
    set(png ${VQ_BAKE_SRC}/pictures/${stem}.png)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
      COMMAND ${VQ_RSVG_CONVERT} -w ${width} -h ${height} ${svg} -o ${png}
      COMMAND ${Python3_EXECUTABLE} ${VQ_BAKE_TOOLS}/png2jpg.py ${png} ${out}
      DEPENDS ${svg} ${VQ_BAKE_TOOLS}/png2jpg.py
      COMMENT "Rasterising ${name}"
      VERBATIM)
  else()
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
      COMMAND ${VQ_RSVG_CONVERT} -w ${width} -h ${height} ${svg} -o ${out}
      DEPENDS ${svg}
      COMMENT "Rasterising ${name}"
      VERBATIM)
  endif()
  list(APPEND VQ_PICTURE_PNGS ${out})
endforeach()
add_custom_command(OUTPUT ${VQ_BAKE_SRC}/pictures.stamp
  BYPRODUCTS ${VQ_PICTURE_SVGS}
  COMMAND ${Python3_EXECUTABLE} ${VQ_BAKE_TOOLS}/pictures.py svgs ${VQ_PICTURE_MANIFEST} ${VQ_BAKE_SRC}/pictures
  COMMAND ${CMAKE_COMMAND} -E touch ${VQ_BAKE_SRC}/pictures.stamp
  DEPENDS ${VQ_PICTURE_MANIFEST} ${VQ_DRAWING_SCRIPTS}
  COMMENT "Drawing picture sources"
  VERBATIM)
list(APPEND VQ_ASSET_OUTPUTS ${VQ_BAKE_SRC}/pictures.stamp ${VQ_PICTURE_PNGS})

# --- skeletons: JSON and atlas straight into the pack, the page SVG rasterised like a picture ---
vq_bake_list(VQ_SKELETONS ${VQ_BAKE_TOOLS}/skeletons.py list)
set(VQ_SKELETON_FILES)
set(VQ_SKELETON_PAGES)
set(VQ_PREVIEW_DIR ${CMAKE_BINARY_DIR}/asset_previews)
foreach(entry ${VQ_SKELETONS})
  string(REPLACE " " ";" fields "${entry}")
  list(GET fields 0 skel)
  get_filename_component(skel_dir ${skel} DIRECTORY)
  get_filename_component(skel_base ${skel} NAME)
  set(page_svg ${VQ_BAKE_SRC}/skeletons/${skel}.svg)
  set(preview_svg ${VQ_BAKE_SRC}/skeletons/${skel}.preview.svg)
  set(page_png ${VQ_ASSET_DIR}/${skel_dir}/${skel_base}.png)
  string(REPLACE "/" "_" preview_name "${skel}")
  set(preview_png ${VQ_PREVIEW_DIR}/${preview_name}.png)
  list(APPEND VQ_SKELETON_FILES ${VQ_ASSET_DIR}/${skel}.json ${VQ_ASSET_DIR}/${skel}.atlas ${page_svg} ${preview_svg})
  add_custom_command(OUTPUT ${page_png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VQ_ASSET_DIR}/${skel_dir}
    COMMAND ${VQ_RSVG_CONVERT} ${page_svg} -o ${page_png}
    DEPENDS ${page_svg}
    COMMENT "Rasterising skeleton page ${skel_dir}/${skel_base}.png"
    VERBATIM)
  add_custom_command(OUTPUT ${preview_png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VQ_PREVIEW_DIR}
    COMMAND ${VQ_RSVG_CONVERT} ${preview_svg} -o ${preview_png}
    DEPENDS ${preview_svg}
    COMMENT "Rasterising skeleton preview ${preview_name}.png"
    VERBATIM)
  list(APPEND VQ_SKELETON_PAGES ${page_png} ${preview_png})
endforeach()
add_custom_command(OUTPUT ${VQ_BAKE_SRC}/skeletons.stamp
  BYPRODUCTS ${VQ_SKELETON_FILES}
  COMMAND ${Python3_EXECUTABLE} ${VQ_BAKE_TOOLS}/skeletons.py write ${VQ_ASSET_DIR} ${VQ_BAKE_SRC}/skeletons
  COMMAND ${CMAKE_COMMAND} -E touch ${VQ_BAKE_SRC}/skeletons.stamp
  DEPENDS ${VQ_DRAWING_SCRIPTS}
  COMMENT "Building skeletons"
  VERBATIM)
list(APPEND VQ_ASSET_OUTPUTS ${VQ_BAKE_SRC}/skeletons.stamp ${VQ_SKELETON_PAGES})

# --- sounds: one synthesis per recipe, then each folder's registry from the real durations ---
vq_bake_list(VQ_SOUNDS ${VQ_BAKE_TOOLS}/sounds.py list ${VQ_SOUND_RECIPES})
set(VQ_SOUND_FILES_sounds)
set(VQ_SOUND_FILES_music)
foreach(entry ${VQ_SOUNDS})
  string(REPLACE "/" ";" fields "${entry}")
  list(GET fields 0 folder)
  list(GET fields 1 name)
  set(ogg ${VQ_ASSET_DIR}/${folder}/${name}.ogg)
  add_custom_command(OUTPUT ${ogg}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VQ_ASSET_DIR}/${folder}
    COMMAND ${Python3_EXECUTABLE} ${VQ_BAKE_TOOLS}/sounds.py synth ${VQ_SOUND_RECIPES} ${name} ${ogg}
    DEPENDS ${VQ_SOUND_RECIPES} ${VQ_BAKE_TOOLS}/sounds.py
    COMMENT "Synthesising ${folder}/${name}.ogg"
    VERBATIM)
  list(APPEND VQ_SOUND_FILES_${folder} ${ogg})
endforeach()
foreach(folder sounds music)
  set(registry ${VQ_ASSET_DIR}/${folder}/metadata.csv)
  add_custom_command(OUTPUT ${registry}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VQ_ASSET_DIR}/${folder}
    COMMAND ${Python3_EXECUTABLE} ${VQ_BAKE_TOOLS}/sounds.py metadata ${VQ_SOUND_RECIPES} ${folder} ${VQ_ASSET_DIR}/${folder}
    DEPENDS ${VQ_SOUND_FILES_${folder}} ${VQ_SOUND_RECIPES} ${VQ_BAKE_TOOLS}/sounds.py
    COMMENT "Writing ${folder}/metadata.csv"
    VERBATIM)
  list(APPEND VQ_ASSET_OUTPUTS ${VQ_SOUND_FILES_${folder}} ${registry})
endforeach()

# --- font: checked for every German letter, then copied under the name the game loads ---
add_custom_command(OUTPUT ${VQ_ASSET_DIR}/fonts/gamefont.otf
  COMMAND ${Python3_EXECUTABLE} ${VQ_BAKE_TOOLS}/font.py ${VQ_FONT_SOURCE} ${VQ_ASSET_DIR}/fonts/gamefont.otf
  DEPENDS ${VQ_FONT_SOURCE} ${VQ_BAKE_TOOLS}/font.py
  COMMENT "Copying the game font"
  VERBATIM)
list(APPEND VQ_ASSET_OUTPUTS ${VQ_ASSET_DIR}/fonts/gamefont.otf)

# --- files copied as they are: shader, settings, question content ---
# (globbed, so a settings or question file added later is picked up without a manual reconfigure)
set(VQ_ASSET_COPIES shaders/white.frag)
file(GLOB VQ_COPIED RELATIVE ${CMAKE_SOURCE_DIR}/assets CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/assets/settings.json ${CMAKE_SOURCE_DIR}/assets/gamecontent/*.csv)
list(APPEND VQ_ASSET_COPIES ${VQ_COPIED})
foreach(rel ${VQ_ASSET_COPIES})
  get_filename_component(rel_dir ${rel} DIRECTORY)
  add_custom_command(OUTPUT ${VQ_ASSET_DIR}/${rel}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VQ_ASSET_DIR}/${rel_dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/assets/${rel} ${VQ_ASSET_DIR}/${rel}
    DEPENDS ${CMAKE_SOURCE_DIR}/assets/${rel}
    COMMENT "Copying ${rel}"
    VERBATIM)
  list(APPEND VQ_ASSET_OUTPUTS ${VQ_ASSET_DIR}/${rel})
endforeach()

add_custom_target(assets ALL DEPENDS ${VQ_ASSET_OUTPUTS})
if(TARGET varnokquiz)
  add_dependencies(varnokquiz assets)
endif()

# The contact sheet of the baked pack, for looking at the art: `cmake --build build --target contact_sheet`.
add_custom_target(contact_sheet
  COMMAND ${Python3_EXECUTABLE} ${VQ_BAKE_TOOLS}/skeleton_frames.py ${CMAKE_BINARY_DIR}/asset_frames 6
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/contact_sheet ${VQ_ASSET_DIR} ${CMAKE_BINARY_DIR}/contact_sheet.png
    --extra ${VQ_PREVIEW_DIR} --extra ${CMAKE_BINARY_DIR}/asset_frames
  DEPENDS assets
  COMMENT "Making contact_sheet.png"
  VERBATIM)
