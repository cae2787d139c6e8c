// Unlike every other record, those of the Windows Cloud Files sync root have snake_case keys.

export interface CloudSyncRootStatus {
  is_supported: boolean;
  is_registered: boolean;
  is_connected: boolean;
  sync_root_path: string | null;
  provider_name: string;
  provider_version: string;
  registered_placeholders_count: number;
}

export function unsupportedSyncRootStatus(): CloudSyncRootStatus {
  return {
    is_supported: false,
    is_registered: false,
    is_connected: false,
    sync_root_path: null,
    provider_name: 'Velto',
    provider_version: '1.0.0',
    registered_placeholders_count: 0,
  };
}
