// The composition root: the one place that wires every room together before the start-up runs.
#include "kernel/base/output.h"
#include "kernel/startup/command_line.h"

int main(int argc, char** argv) {
    using namespace vantrel;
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
    return 0;
}
