#pragma once

#include <QByteArray>

namespace vornic {

// The pages' own origin: vornic-app://localhost/popup.html and the files beside it.
inline constexpr char kAppScheme[] = "vornic-app";
inline constexpr char kAppHost[] = "localhost";
// The core's images: vornic://localhost/thumb%2F42.
inline constexpr char kResourceScheme[] = "vornic";

// Declares both schemes to the web engine. Must run before the application object exists.
void register_schemes();

}  // namespace vornic
