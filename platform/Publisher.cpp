// The publisher check outside Windows: Authenticode is the Windows system's own check, so this build cannot
// make it. It says so, and a file is never taken as the publisher's.
#include "platform/Publisher.h"

#include "platform/LastError.h"

namespace platform {

bool CanVerifyPublishers() {
    return false;
}

TPublisherCheck VerifyFilePublisher(const std::string&, const TPublisherPin&) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return TPublisherCheck::Unavailable;
}

} // namespace platform
