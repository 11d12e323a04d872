// The records a client hands to its notify object for every message.
#pragma once

// One delivered message. Created zero-filled; every field but kind, id,
// bodyLength and body stays zero.
struct REQUEST {
    int kind;  // 2: the server's answer to a request; otherwise 1
    int id;    // message id or result code, or connection event 2, 3, 4
    int reserved[5];
    int bodyLength;
    char* body;  // bodyLength bytes (null when 0), owned; freed by QemClearRequest
};

// The context delivered with a message: six ints, created zero-filled.
struct _tagCONTEXT_HEAD {
    int head;
    int sequence;  // the sequence number a reply answers; 0 otherwise
    int reserved[4];
};
