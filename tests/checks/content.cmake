# The shipped question files must pass the content checker with the minimums
# the game wants.
add_test(NAME content_check
  COMMAND check_content --min-quiz-per-category 60 --min-quiz-per-difficulty 15
          ${CMAKE_SOURCE_DIR}/assets/gamecontent)

# A folder with one instance of each broken rule: the checker fails and names each.
set(VQ_BROKEN_CONTENT ${CMAKE_SOURCE_DIR}/tests/quiz/fixtures/broken)
add_test(NAME content_check_fails_on_broken_files COMMAND check_content ${VQ_BROKEN_CONTENT})
set_tests_properties(content_check_fails_on_broken_files PROPERTIES WILL_FAIL TRUE)
set(VQ_BROKEN_CONTENT_REPORTS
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
  "category Sport has 1 questions \\(at least 60 wanted\\)")
set(index 0)
foreach(report ${VQ_BROKEN_CONTENT_REPORTS})
  math(EXPR index "${index} + 1")
  add_test(NAME content_check_reports_${index} COMMAND check_content ${VQ_BROKEN_CONTENT})
  set_tests_properties(content_check_reports_${index} PROPERTIES PASS_REGULAR_EXPRESSION "${report}")
endforeach()
