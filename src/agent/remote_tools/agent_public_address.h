#pragma once

#include <QHostAddress>

// True for an address of the public internet. The web fetch tool reads public pages
// only: a model (or a page it reads) must not make the host computer reach itself, the
// local network or link-local services on the user's behalf.
bool isAgentPublicAddress(const QHostAddress &address);
