#pragma once

// The appearance the views draw in.  Anything other than dark is light.
enum class ColorScheme { Light, Dark };
