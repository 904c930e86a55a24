#include "app/program.h"

namespace vantrel {

int run_program(int argc, char** argv, ProgramHooks& hooks) {
    startup::CommandLine line;
    try {
        line = startup::parse_command_line(argc, argv);
    } catch (const startup::CommandLineError& error) {
        return startup::report_usage_error(error);
    }
    if (line.help) {
        print_text(startup::help_text());
        return 0;
    }
    if (line.version) {
        print_line(startup::version_line());
        return 0;
    }
    std::vector<std::string> words(argv, argv + argc);
    auto kernel = Kernel::create();
    startup::run_startup(kernel, line, hooks, words);
    // Every thread holds what it uses; main returns only once the last has ended.
    ThreadRegistry::instance().wait_all();
    return kernel->exit_status();
}

} // namespace vantrel
