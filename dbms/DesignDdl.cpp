// The schema compiled into the manager: the text of design.ddl beside this file.
#include "dbms/Schema.h"

namespace dbms {

std::string_view designDdl() {
    static const char text[] =
#include "design_ddl.inc"
        ;
    return {text, sizeof text - 1};
}

}  // namespace dbms
