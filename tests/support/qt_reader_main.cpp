// The program with the screen read through Qt, so that reader is tested on a
// real display too.
#include <cstdlib>

#include "app/application.h"

int main() {
    setenv("TINTORA_PICKER", "qt", 1);
    run_application();
}
