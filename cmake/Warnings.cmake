# Every target of every preset: warnings are errors.
add_compile_options(-Wall -Wextra -Werror)
