// The one list of command families; a new family adds its file and one line here.
#include "console/command_table.h"

namespace vantrel::console {

CommandTable standard_commands() {
    CommandTable table;
    register_device_commands(table);
    register_binding_commands(table);
    register_motion_commands(table);
    register_job_commands(table);
    register_server_commands(table);
    register_selection_commands(table);
    register_element_commands(table);
    register_shape_commands(table);
    register_style_commands(table);
    register_transform_commands(table);
    register_path_commands(table);
    register_image_commands(table);
    return table;
}

} // namespace vantrel::console
