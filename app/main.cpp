/*
 * Starts the program with the default hooks and returns its exit status.
 */
#include "app/program.h"

int main(int argc, char** argv) {
    vantrel::ProgramHooks hooks;
    return vantrel::run_program(argc, argv, hooks);
}
