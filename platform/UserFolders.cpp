#include "platform/UserFolders.h"

#include "platform/XdgFolders.h"

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string UserDownloadDir() {
    return XdgDownloadDir(CurrentXdgEnvironment());
}

std::string UserStateDir() {
    return XdgStateDir(CurrentXdgEnvironment());
}

bool IsWritableFolder(const std::string& Dir) {
    struct stat St {};
    return ::stat(Dir.c_str(), &St) == 0 && S_ISDIR(St.st_mode) && ::access(Dir.c_str(), W_OK | X_OK) == 0;
}

} // namespace platform
