#include "platform/framework/user_port.h"
