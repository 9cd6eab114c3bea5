#include "mailcheck/Pop3Client.h"
