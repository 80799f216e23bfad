#include "app/application.h"

// Tintora takes no command-line arguments.
int main() {
    run_application();
}
