// The copyright line, shown by the About box and carried by the Windows program's
// version resource: a macro, as the resource compiler reads it too.
#pragma once

#define MOBRIK_COPYRIGHT "Copyright (C) 2026 Halvenox"
