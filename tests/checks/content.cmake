# The shipped question files must pass the content checker with the minimums
# the game wants (enough per category that a new player meets no question twice
# in the first ten rounds of a category after the tutorial), laid out with the
# game's own font as the boards and tiles show them.
set(VQ_GAME_FONT ${VQ_ASSET_DIR}/fonts/gamefont.otf)
add_test(NAME content_check
  COMMAND check_content --min-top-per-category 25 --min-quiz-per-category 100 --min-quiz-per-difficulty 25
          --font ${VQ_GAME_FONT} ${CMAKE_SOURCE_DIR}/assets/gamecontent)

# A folder with one instance of each broken rule: the checker fails and names each.
set(VQ_BROKEN_CONTENT ${CMAKE_SOURCE_DIR}/tests/quiz/fixtures/broken)
add_test(NAME content_check_fails_on_broken_files COMMAND check_content ${VQ_BROKEN_CONTENT})
set_tests_properties(content_check_fails_on_broken_files PROPERTIES WILL_FAIL TRUE)

# One test per report the checker must print for the broken folder.
function(vq_broken_content_reports name)
  cmake_parse_arguments(ARG "" "" "OPTIONS;REPORTS" ${ARGN})
  set(index 0)
  foreach(report ${ARG_REPORTS})
    math(EXPR index "${index} + 1")
    add_test(NAME ${name}_${index} COMMAND check_content ${ARG_OPTIONS} ${VQ_BROKEN_CONTENT})
    set_tests_properties(${name}_${index} PROPERTIES PASS_REGULAR_EXPRESSION "${report}")
  endforeach()
endfunction()

vq_broken_content_reports(content_check_reports REPORTS
  "topantwort.csv:5: trailing comma \\[Ohne Kategorie\\]"
  "topantwort.csv:4: blank after a comma in field 4 \\[Ohne Kategorie\\]"
  "topantwort.csv:4: difficulty missing \\[Ohne Kategorie\\]"
  "topantwortcat.csv: question has no category \\[Ohne Kategorie\\]"
  "topantwortcat.csv:1: category 'Erdkunde' is not one of the eight names"
  "topantwort.csv: has 3 answers \\(10 to 12 wanted\\) \\[Zu kurz\\]"
  "1aus4.csv:2: answer 'A' given twice"
  "1aus4.csv: needs exactly four different answers, the first one right \\[Doppelt\\?\\]"
  "1aus4.csv:1: question is 1[1-9][0-9] characters long \\(at most 110\\)"
  "1aus4.csv:3: skipped"
  "question the game asks is missing \\[Pizzabelag\\]"
  "category Sport has 1 questions \\(at least 100 wanted\\)"
  "category Sport has 0 questions of difficulty 2 \\(at least 25 wanted\\)"
  "category Allgemein has 0 questions of difficulty 1 besides its tutorial list \\(at least 25 wanted\\)"
  "1aus4.csv: the same question as 'Doppelt\\?' \\[doppelt!\\]"
  "1aus4.csv: answers 'Einmal' and 'einmal' differ only in case, blanks or punctuation \\[doppelt!\\]"
  "1aus4.csv: question is also a topic of topantwort.csv \\[Zu kurz\\]"
  "topantwort.csv: the same topic as 'Zu kurz' \\[Zu- kurz\\]"
  "topantwort.csv: answers 'Eins' and 'EINS!' differ only in case, blanks or punctuation \\[Zu- kurz\\]")

# Laid out, the too long question overflows the board and a long word its tile.
vq_broken_content_reports(content_check_fit_reports OPTIONS --font ${VQ_GAME_FONT} REPORTS
  "question takes [4-9] lines on the board \\(at most 3 fit\\)"
  "answer 'Donaudampfschifffahrt': 'Donaudampfschifffahrt' is wider than its tile")
