# The generated backend models: the machinery and every model, relative to app/api.
set(TANDREL_API_MODEL_SOURCES
  models/Model.cpp models/Model.h
  models/ModelError.cpp models/ModelError.h
  models/ModelValues.cpp models/ModelValues.h
  models/Models.cpp
  models/SerializerRegistry.cpp models/SerializerRegistry.h
  models/BusClickApplicationModels.h
  models/RegistryModels.h
  models/ServerCommandModels.h
  models/SessionOperationModels.h
  models/SessionPassModels.h
  models/TrackOperationModels.h
  models/TrackUpdateModels.h
)
