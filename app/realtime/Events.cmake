# The realtime entities and server events; paths relative to app/realtime.
set(TANDREL_REALTIME_EVENT_SOURCES
  entities/OpenAiResponseMessageMapper.cpp entities/OpenAiResponseMessageMapper.h
  entities/RealtimeEntities.h
  events/ServerEvents.cpp events/ServerEvents.h
)
