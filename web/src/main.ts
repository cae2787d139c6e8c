import './elements/app';
import { boot } from './state/boot';

void boot();
