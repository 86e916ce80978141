#pragma once

// The answer of a market-file freshness check.
enum DataStatus {
    NoLocalStamp = 0,    // no valid local stamp: missing, of the wrong size or failing its check word
    UpToDate = 1,        // the bucket's file is not newer than the stamp
    UpdateAvailable = 2, // the bucket's file is newer than the stamp
    CheckFailed = 3,     // no usable address, the request failed, or no usable Last-Modified
};
