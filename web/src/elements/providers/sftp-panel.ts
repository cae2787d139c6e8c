import { customElement } from 'lit/decorators.js';
import { isFilled, type MountProfile } from '../../model/profile';
import { connectSftp } from '../../state/command-actions';
import { draftInput, fieldKeys } from '../controls/draft-field';
import { fieldGrid, KeyBasedPanel } from './provider-panel';

@customElement('ts-sftp-panel')
export class SftpPanel extends KeyBasedPanel {
  protected override readonly kind = 'sftp';
  protected override readonly accessibleName = 'SFTP';
  protected override readonly connect = connectSftp;

  protected override renderFields() {
    return fieldGrid(
      draftInput('sftpHost', fieldKeys('sftp.fields.host')),
      draftInput('sftpUser', fieldKeys('sftp.fields.user')),
      draftInput('sftpPort', fieldKeys('sftp.fields.port')),
      draftInput('sftpKeyFile', fieldKeys('sftp.fields.keyFile')),
    );
  }

  protected override canConnect(draft: MountProfile): boolean {
    return isFilled(draft, 'sftpHost');
  }
}
