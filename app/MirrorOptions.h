// The build options every program of app/ is built for: the two mirrors, each a scheme, a host and an
// optional port (the installer's path is the program's own, appcore/ProgramConstants.h).
#pragma once

#ifndef KELTRIMA_MIRROR_DX
#error "KELTRIMA_MIRROR_DX must name the telecom line's mirror (scheme, host, optional port)"
#endif
#ifndef KELTRIMA_MIRROR_LT
#error "KELTRIMA_MIRROR_LT must name the unicom line's mirror (scheme, host, optional port)"
#endif
