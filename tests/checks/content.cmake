# The shipped question files must pass the content checker. The quiz minimums
# stay low until the bulk of the quiz questions is written.
add_test(NAME content_check
  COMMAND check_content --min-quiz-per-category 8 --min-quiz-per-difficulty 3
          ${CMAKE_SOURCE_DIR}/assets/gamecontent)
