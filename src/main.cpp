/*
 * Hands the command line to run_app and returns its result as the exit code.
 */
#include "run_app.hpp"

int main(int argc, char** argv) { return vornic::run_app(argc, argv); }
