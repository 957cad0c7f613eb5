#ifndef PTSL_API_H
#define PTSL_API_H

/* The C interface of the ptsl bridge: one PTSL request in, one response record out.
   Every record, and every text in it or returned alone, is on the C heap and belongs to the
   caller: records go back through free_response, session id texts through free. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define PTSL_EXPORT __attribute__((visibility("default")))
#else
#define PTSL_EXPORT
#endif

typedef struct PTSL_Response {
    char* task_id;
    int32_t command_id;
    int32_t status;
    int32_t progress;
    char* response_body_json;
    char* response_error_json;
} PTSL_Response;

typedef enum PTSL_RC {
    PTSL_RC_SUCCESS = 0,
    PTSL_RC_CLIENT_NOT_INITIALIZED = 1,
    PTSL_RC_CLIENT_ALREADY_INITIALIZED = 2,
    PTSL_RC_INVALID_STATE = 3,
    PTSL_RC_SDK_ERROR = 4,
    PTSL_RC_GENERIC_ERROR = 5
} PTSL_RC;

PTSL_EXPORT PTSL_RC init_ptsl(void);
PTSL_EXPORT PTSL_Response* send_request(uint32_t command_id, const char* request_body_json);
PTSL_EXPORT void free_response(PTSL_Response* response);
PTSL_EXPORT char* get_session_id(void);
PTSL_EXPORT PTSL_RC set_session_id(const char* session_id);
PTSL_EXPORT PTSL_RC launch_daw(void);
PTSL_EXPORT PTSL_RC init_context(void);
PTSL_EXPORT int32_t init_daw_client(void);

#ifdef __cplusplus
}
#endif

#endif /* PTSL_API_H */
