// The one application object, constructed before the program's entry point runs.
#include "app/MailCheckApp.h"

app::CMailCheckApp theApp;
