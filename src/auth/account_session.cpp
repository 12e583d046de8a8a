#include "auth/account_session.h"

AccountSession::~AccountSession() = default;
