#pragma once

#include <QString>

// Where the update window fetches the catalogue. An empty base address
// means that server is not configured.
struct CatalogueServers {
    QString primary;  // base address; the request adds "/list.php?key="
    QString fallback; // base address; the request adds "/Vistrel/list.php?key="
    QString key;      // the installation's key, opaque text
};
